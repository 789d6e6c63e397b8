/*
 * Collects bits in a register, most significant first, and moves them to a growing byte buffer,
 * inserting emulation prevention bytes inside a NAL unit if asked to. A unit is opened with
 * BeginNALU, filled with the Append methods and closed with FinishNALU. Starting a unit, adding a
 * start code or finished bytes and looking at the result are refused while bits are pending,
 * because the buffer would lack them.
 */
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"

#include "Proc/CodecParsers/CheckedReads.h"
#include "Proc/CodecParsers/Nalu.h"

#include <bit>

namespace Ostrel::Proc::CodecParsers {
namespace {

constexpr size_t BUFFER_STEP_BYTES = 4096;

} // namespace

H26xBitstreamBuilder::H26xBitstreamBuilder(bool emulationPrevention)
    : m_emulationPrevention(emulationPrevention), m_buffer(BUFFER_STEP_BYTES)
{
}

void H26xBitstreamBuilder::Reset()
{
    *this = H26xBitstreamBuilder(m_emulationPrevention);
}

void H26xBitstreamBuilder::AppendU64(uint64_t value, size_t count)
{
    Require(count <= REGISTER_BITS, "Overflow error");
    while (count > 0)
    {
        if (m_freeBits == 0)
            FlushReg();
        const size_t taken = std::min(m_freeBits, count);
        // Takes the top bits of what is left of value. With 2 bits free, the 3-bit value 101 puts
        // 10 in this register and 1 in the next.
        const uint64_t bits = (value << (REGISTER_BITS - count)) >> (REGISTER_BITS - taken);
        m_register = taken == REGISTER_BITS ? bits : (m_register << taken) | bits;
        m_freeBits -= taken;
        count -= taken;
    }
}

void H26xBitstreamBuilder::AppendUEGolomb(uint32_t value)
{
    // value + 1 would wrap to 0. The largest valid code has 32 digits and takes 63 bits; 3 becomes
    // 100 behind two zeros, 00100.
    Require(value != UINT32_MAX, "Value has no Exp-Golomb code");
    const uint32_t code = value + 1;
    AppendU64(code, 2 * std::bit_width(code) - 1);
}

void H26xBitstreamBuilder::AppendSEGolomb(int32_t value)
{
    Require(value != INT32_MIN, "Value has no Exp-Golomb code");
    // Positive values take the odd codes and the others the even: 1, -1, 2, -2 become 1, 2, 3, 4.
    AppendUEGolomb(value > 0 ? 2 * static_cast<uint32_t>(value) - 1 : 2 * static_cast<uint32_t>(-value));
}

void H26xBitstreamBuilder::AppendAnnexBStartCode()
{
    RequireFlushed();
    // Escaping has to be off here, or 00 00 00 01 would come out as 00 00 03 00 01.
    m_insideNALU = false;
    AppendU64(1, 32);
    FlushReg();
}

void H26xBitstreamBuilder::AppendNALU(std::span<const uint8_t> bytes)
{
    RequireFlushed();
    // The size is the room available and m_bytesInBuffer the part in use, so the buffer must not
    // shrink here.
    m_buffer.resize(std::max(m_buffer.size(), m_bytesInBuffer + bytes.size()));
    std::ranges::copy(bytes, m_buffer.data() + m_bytesInBuffer);
    m_bytesInBuffer += bytes.size();
    m_bitsInBuffer = 8 * m_bytesInBuffer;
}

void H26xBitstreamBuilder::AppendByte(uint8_t byte)
{
    if (m_bytesInBuffer == m_buffer.size())
        m_buffer.resize(m_buffer.size() + BUFFER_STEP_BYTES);
    m_buffer[m_bytesInBuffer++] = byte;
    m_bitsInBuffer += 8;
}

// nal_unit(), ITU-T H.264 7.3.1.
void H26xBitstreamBuilder::BeginNALU(int32_t nal_unit_type, int32_t nal_ref_idc)
{
    RequireFlushed();
    m_insideNALU = true;
    AppendBit(false); // forbidden_zero_bit
    AppendU64(nal_ref_idc, 2);
    Require(nal_unit_type != 0, "Invalid NALU");
    AppendU64(nal_unit_type, 5);
}

// nal_unit_header(), ITU-T H.265 7.3.1.2.
void H26xBitstreamBuilder::BeginNALU(int32_t nal_unit_type)
{
    RequireFlushed();
    m_insideNALU = true;
    AppendBit(false); // forbidden_zero_bit
    AppendU64(nal_unit_type, 6);
    AppendU64(0, 6); // nuh_layer_id
    AppendU64(1, 3); // nuh_temporal_id_plus1
}

void H26xBitstreamBuilder::FinishNALU()
{
    AppendBit(true); // rbsp_stop_one_bit
    // After the stop bit, 0 to 7 zeros fill the byte; content that ended on a byte boundary gains
    // 80 hex.
    AppendU64(0, m_freeBits % 8);
    FlushReg();
    m_insideNALU = false;
}

void H26xBitstreamBuilder::FlushReg()
{
    if (m_freeBits == REGISTER_BITS)
        return;

    const bool escape = m_emulationPrevention && m_insideNALU;
    Require(!escape || IsByteAligned(), "Emulation prevention bytes only works on complete bytes being flushed");

    uint64_t bits = m_register << m_freeBits;
    for (size_t bytes = (REGISTER_BITS - m_freeBits + 7) / 8; bytes > 0; --bytes, bits <<= 8)
    {
        if (escape)
            AppendEscapedByte(bits >> 56);
        else
            AppendByte(bits >> 56);
    }
    // AppendByte counted 8 bits for the last byte too, so its padding is taken off again. In an
    // empty buffer, 13 pending bits fill 2 bytes, and 16 - 3 leaves 13.
    if (!escape)
        m_bitsInBuffer = 8 * m_bytesInBuffer - m_freeBits % 8;

    m_register = 0;
    m_freeBits = REGISTER_BITS;
}

void H26xBitstreamBuilder::EscapeTrailingZeros()
{
    RequireFlushed();
    if (m_emulationPrevention && m_insideNALU && EndsInTwoZeros())
        AppendByte(EMULATION_PREVENTION_BYTE);
}

size_t H26xBitstreamBuilder::BytesInBuffer() const
{
    RequireFlushed();
    return m_bytesInBuffer;
}

const uint8_t* H26xBitstreamBuilder::data() const
{
    RequireFlushed();
    return m_buffer.data();
}

void H26xBitstreamBuilder::RequireFlushed() const
{
    Require(m_freeBits == REGISTER_BITS, "Pending bits not yet written to the buffer, call FinishNALU() first.");
}

bool H26xBitstreamBuilder::EndsInTwoZeros() const
{
    return m_bytesInBuffer >= 2 && m_buffer[m_bytesInBuffer - 2] == 0 && m_buffer[m_bytesInBuffer - 1] == 0;
}

void H26xBitstreamBuilder::AppendEscapedByte(uint8_t byte)
{
    // 3 itself is included, since a reader would otherwise take the last byte of a genuine 00 00
    // 03 for an escape and drop it.
    if (EndsInTwoZeros() && byte <= EMULATION_PREVENTION_BYTE)
        AppendByte(EMULATION_PREVENTION_BYTE);
    AppendByte(byte);
}

} // namespace Ostrel::Proc::CodecParsers
