/*
 * Walks through bytes by a single bit position that the reads share. Field and code reads look at
 * a 64-bit word loaded there, then advance; the advance is clamped to the end of the data, so the
 * position can't pass it. Exp-Golomb and uvlc codes count their leading zeros first, which gives
 * the length of the suffix.
 */
#include "Proc/CodecParsers/BitsReader.h"

#include <bit>

namespace Ostrel::Proc::CodecParsers {

// m_ownedBytes is declared before m_data and m_size, so it is filled first and they can be taken
// from it.
BitsReader::BitsReader(std::vector<uint8_t>&& bytes)
    : m_ownedBytes(std::move(bytes)), m_data(m_ownedBytes.data()), m_size(m_ownedBytes.size())
{
}

// A copy that owns bytes must point into its own vector. A borrowing reader has an empty vector,
// and its copy shares the pointer.
BitsReader::BitsReader(const BitsReader& other)
    : m_ownedBytes(other.m_ownedBytes), m_data(m_ownedBytes.empty() ? other.m_data : m_ownedBytes.data()),
      m_size(other.m_size), m_position(other.m_position), m_noThrow(other.m_noThrow)
{
}

const uint8_t* BitsReader::ShowBytes(size_t count) const
{
    if (m_position % 8 != 0)
        Raise<BitstreamException>("Position not on a byte boundary");
    if (count > BitsRemaining() / 8)
        Raise<BitstreamException>(END_OF_STREAM);
    return m_data + m_position / 8;
}

const uint8_t* BitsReader::GetBytes(size_t count)
{
    const uint8_t* bytes = ShowBytes(count);
    Advance(count * 8);
    return bytes;
}

void BitsReader::SkipBits(size_t count)
{
    m_position += HasBits(count, END_OF_STREAM) ? count : BitsRemaining();
}

uint32_t BitsReader::GetUEGolomb()
{
    constexpr size_t MAX_ZEROS = 31;

    const size_t zeros = SkipZeroBits();
    if (!HasBits(1, END_OF_STREAM))
        return 0;
    Advance(1);

    if (zeros > MAX_ZEROS)
        Raise<BitstreamException>("Invalid unsigned Exp-Golomb code");
    const auto suffix = GetBits<uint32_t>(zeros);
    // 31 zeros already stand for 2^31 - 1, the largest value allowed, so a nonzero suffix is out
    // of range.
    if (zeros == MAX_ZEROS && suffix != 0)
        Raise<BitstreamException>("Invalid unsigned Exp-Golomb code");
    // The bits 00101 have 2 zeros and the suffix 01, which gives 4 - 1 + 1 = 4.
    return (1U << zeros) - 1 + suffix;
}

int32_t BitsReader::GetSEGolomb()
{
    const uint32_t code = GetUEGolomb();
    // Odd codes are positive and even ones negative: 1, 2, 3, 4 become 1, -1, 2, -2.
    const auto magnitude = static_cast<int32_t>((code + 1) / 2);
    return code % 2 != 0 ? magnitude : -magnitude;
}

uint32_t BitsReader::GetUVLC()
{
    constexpr size_t MAX_ZEROS = 32;

    // The word has zeros past the end, which count as leading zeros, so a 1 in it is a bit of the data.
    const auto zeros = std::min<size_t>(std::countl_zero(ShowWord()), MAX_ZEROS);
    if (zeros < MAX_ZEROS)
    {
        Advance(zeros + 1);
        return GetBits<uint32_t>(zeros) + (1U << zeros) - 1;
    }

    // 32 zeros give the largest value, and the rest of the code stays unread.
    const bool complete = BitsRemaining() >= MAX_ZEROS;
    Advance(MAX_ZEROS);
    if (!complete)
        HasBits(1, {END_OF_STREAM, "ShowBits1"});
    return UINT32_MAX;
}

uint64_t BitsReader::GetLEB128()
{
    uint64_t value = 0;
    for (unsigned i = 0; i < 8; ++i)
    {
        const uint64_t byte = GetBits<uint8_t>(8);
        // Low groups come first: 0xAC 0x02 gives 0x2C + (2 << 7) = 300.
        value |= (byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0)
            break;
    }
    return value;
}

bool BitsReader::MoreRBSPData() const
{
    // With 8 bits or fewer left, the shift drops the next bit. If that was the stop bit, just
    // zeros remain: 1000 gives false, 0100 gives true.
    return BitsRemaining() > 8 || (ShowWord() << 1) != 0;
}

bool BitsReader::MoreRBSPDataBeforePadding() const
{
    BitsReader unpadded(m_data, UnpaddedSize());
    unpadded.m_position = m_position;
    return unpadded.MoreRBSPData();
}

size_t BitsReader::UnpaddedSize() const
{
    size_t size = m_size;
    // The bound keeps the result beyond m_position, so subtracting the position from it can't
    // wrap.
    while (size * 8 > m_position + 8 && m_data[size - 1] == 0)
        --size;
    return size;
}

uint64_t BitsReader::LoadLastBytes() const
{
    uint64_t word = 0;
    for (size_t byte = m_position / 8, shift = 56; byte < m_size; ++byte, shift -= 8)
        word |= uint64_t{m_data[byte]} << shift;
    return word;
}

/// Moves to the next 1 bit, or to the end, and returns the number of bits passed.
size_t BitsReader::SkipZeroBits()
{
    // A word is sure to hold 57 bits of data, so a zero word allows a step of 56, which also keeps
    // the offset within the byte.
    constexpr size_t BITS_PER_WORD = 56;

    const size_t start = m_position;
    uint64_t word = 0;
    while ((word = ShowWord()) == 0 && BitsRemaining() > 0)
        Advance(BITS_PER_WORD);
    Advance(std::countl_zero(word));
    return m_position - start;
}

} // namespace Ostrel::Proc::CodecParsers
