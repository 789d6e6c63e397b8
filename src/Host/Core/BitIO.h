#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Ostrel::Core {

/// Reads borrowed bytes in order.
class DataInputMemory
{
public:
    explicit DataInputMemory(std::span<const uint8_t> bytes) : m_rest(bytes) {}

    /// Raises CoreException at the end of the data.
    uint8_t ReadByte();
    size_t GetBytesLeft() const { return m_rest.size(); }

private:
    std::span<const uint8_t> m_rest;
};

/// Collects bytes in a string.
class DataOutputString
{
public:
    void WriteByte(uint8_t byte) { m_string.push_back(static_cast<char>(byte)); }
    std::span<const uint8_t> GetBytes() const
    {
        return {reinterpret_cast<const uint8_t*>(m_string.data()), m_string.size()};
    }

private:
    std::string m_string;
};

/// Reads fields most significant bit first. A field that the data can't fill raises CoreException.
class DataBitInput
{
public:
    explicit DataBitInput(DataInputMemory& input) : m_input(input) {}

    /// `count` is at most 32.
    uint32_t ReadBits(unsigned count);
    void SkipBits(size_t count);

    /// Moves on to the next byte boundary of the input.
    void ByteAlign() { m_pendingCount = 0; }
    size_t GetBitsLeft() const { return m_input.GetBytesLeft() * 8 + m_pendingCount; }

private:
    DataInputMemory& m_input;
    uint64_t m_pending = 0;
    unsigned m_pendingCount = 0;
};

/// Writes fields most significant bit first. The last byte reaches the output once it is full.
class DataBitOutput
{
public:
    explicit DataBitOutput(DataOutputString& output) : m_output(output) {}

    /// Writes the low `count` bits of the value; `count` is at most 32.
    void WriteBits(uint32_t value, unsigned count);

    /// Fills the current byte with zero bits.
    void ByteAlign() { WriteBits(0, (8 - m_pendingCount) % 8); }

private:
    DataOutputString& m_output;
    uint64_t m_pending = 0;
    unsigned m_pendingCount = 0;
};

} // namespace Ostrel::Core
