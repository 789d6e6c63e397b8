#pragma once

#include "Host/Core/Exception.h"

#include <boost/endian/conversion.hpp>

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Ostrel::Proc::CodecParsers {

/// Malformed or truncated video data. The message is the TagDescription.
class BitstreamException : public Exception
{
public:
    const char* what() const noexcept override { return "Bitstream exception"; }
};

/// The types that a fixed-width field is read as. int32_t extends the field's sign.
template <class T>
concept BitField =
    std::same_as<T, uint8_t> || std::same_as<T, uint16_t> || std::same_as<T, uint32_t> || std::same_as<T, int32_t>;

/// Reads fields and variable-length codes, most significant bit first. Show... peeks, Get... advances.
/// A read past the end raises BitstreamException; the reader stays usable. Copy a reader to try a parse.
class BitsReader
{
public:
    /// Takes over the bytes.
    explicit BitsReader(std::vector<uint8_t>&& bytes);

    /// Borrows the bytes, which must outlive the reader.
    explicit BitsReader(std::span<const uint8_t> bytes) : m_data(bytes.data()), m_size(bytes.size()) {}
    BitsReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    BitsReader(const BitsReader& other);
    BitsReader(BitsReader&&) noexcept = default;
    BitsReader& operator=(const BitsReader& other) { return *this = BitsReader(other); }
    BitsReader& operator=(BitsReader&&) noexcept = default;
    ~BitsReader() = default;

    /// When set, a bit or code read past the end yields 0. Byte reads and invalid codes still raise.
    void SetNoThrow(bool noThrow) { m_noThrow = noThrow; }

    const uint8_t* GetData() const { return m_data; }
    size_t GetSize() const { return m_size; }         ///< in bytes
    size_t GetPosition() const { return m_position; } ///< in bits
    size_t TotalBits() const { return m_size * 8; }
    size_t BitsRemaining() const { return TotalBits() - m_position; }

    /// u(n), or i(n) for int32_t. `count` must not exceed the width of T.
    template <BitField T>
    T ShowBits(size_t count) const
    {
        if (count == 0 || !HasBits(count, {END_OF_STREAM, "ShowBits"}))
            return 0;
        using Word = std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>;
        return static_cast<T>(static_cast<Word>(ShowWord()) >> (64 - count));
    }

    template <BitField T>
    T GetBits(size_t count)
    {
        const T value = ShowBits<T>(count);
        Advance(count);
        return value;
    }

    uint8_t ShowBits1() const { return HasBits(1, END_OF_STREAM) ? ShowBitAt(m_position) : 0; }

    uint8_t GetBit()
    {
        const uint8_t bit = ShowBits1();
        Advance(1);
        return bit;
    }

    /// `position` must lie inside the data.
    uint8_t ShowBitAt(size_t position) const { return (m_data[position / 8] >> (7 - position % 8)) & 1; }

    /// The next `count` bytes, inside the reader's data. The position must be on a byte boundary.
    const uint8_t* ShowBytes(size_t count) const;
    const uint8_t* GetBytes(size_t count);

    void SkipBits(size_t count);
    void ByteAlign() { m_position = (m_position + 7) / 8 * 8; }

    /// ue(v) and se(v), ITU-T H.264 9.1. A code number above 2^31 - 1 is invalid.
    uint32_t GetUEGolomb();
    int32_t GetSEGolomb();

    /// uvlc() and leb128(), AV1 4.10.3 and 4.10.5.
    uint32_t GetUVLC();
    uint64_t GetLEB128();

    /// more_rbsp_data(), for data whose last byte holds the stop bit.
    bool MoreRBSPData() const;

    /// The same for a unit of a byte stream, which may have trailing_zero_8bits behind that byte.
    bool MoreRBSPDataBeforePadding() const;

    /// BitsRemaining without such trailing zero bytes, down to the last byte at most.
    size_t BitsRemainingBeforePadding() const { return UnpaddedSize() * 8 - m_position; }

private:
    static constexpr std::string_view END_OF_STREAM = "End of stream";

    /// False is the answer of the no-throw mode; otherwise missing bits raise.
    bool HasBits(size_t count, const Message& message) const
    {
        if (count <= BitsRemaining()) [[likely]]
            return true;
        if (!m_noThrow)
            Raise<BitstreamException>(message);
        return false;
    }

    /// The next 57 bits or more, at the top of a word, with zeros in place of what lies past the end.
    uint64_t ShowWord() const
    {
        const size_t byte = m_position / 8;
        const uint64_t word = m_size - byte >= 8 ? boost::endian::load_big_u64(m_data + byte) : LoadLastBytes();
        return word << (m_position % 8);
    }

    uint64_t LoadLastBytes() const;
    size_t UnpaddedSize() const;
    size_t SkipZeroBits();
    void Advance(size_t count) { m_position += std::min(count, BitsRemaining()); }

    std::vector<uint8_t> m_ownedBytes;
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
    bool m_noThrow = false;
};

} // namespace Ostrel::Proc::CodecParsers
