#include "Host/Core/BitIO.h"

#include "Host/Core/Exception.h"

namespace Ostrel::Core {
namespace {

uint32_t LowBits(uint64_t value, unsigned count)
{
    return static_cast<uint32_t>(value & ((uint64_t{1} << count) - 1));
}

} // namespace

uint8_t DataInputMemory::ReadByte()
{
    if (m_rest.empty())
        Raise<CoreException>("Unexpected end of data");
    const uint8_t byte = m_rest.front();
    m_rest = m_rest.subspan(1);
    return byte;
}

uint32_t DataBitInput::ReadBits(unsigned count)
{
    for (; m_pendingCount < count; m_pendingCount += 8)
        m_pending = m_pending << 8 | m_input.ReadByte();
    m_pendingCount -= count;
    return LowBits(m_pending >> m_pendingCount, count);
}

void DataBitInput::SkipBits(size_t count)
{
    for (; count > 32; count -= 32)
        ReadBits(32);
    ReadBits(count);
}

void DataBitOutput::WriteBits(uint32_t value, unsigned count)
{
    m_pending = m_pending << count | LowBits(value, count);
    for (m_pendingCount += count; m_pendingCount >= 8; m_pendingCount -= 8)
        m_output.WriteByte(static_cast<uint8_t>(m_pending >> (m_pendingCount - 8)));
}

} // namespace Ostrel::Core
