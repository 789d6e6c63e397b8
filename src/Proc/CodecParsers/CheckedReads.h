#pragma once

#include "Proc/CodecParsers/BitsReader.h"

// Reads that check their value, so that one line of a decoder stands for one line of a syntax table.
// Each raises BitstreamException with the given message, located at its caller.

namespace Ostrel::Proc::CodecParsers {

/// The values that a syntax element may take, both ends included.
struct Range
{
    int64_t min;
    int64_t max;

    constexpr bool Contains(int64_t value) const { return min <= value && value <= max; }
};

constexpr Range Between(int64_t min, int64_t max)
{
    return {min, max};
}

constexpr Range AtMost(int64_t max)
{
    return {INT64_MIN, max};
}

constexpr Range Below(int64_t limit)
{
    return {INT64_MIN, limit - 1};
}

constexpr Range AtLeast(int64_t min)
{
    return {min, INT64_MAX};
}

constexpr Range Exactly(int64_t value)
{
    return {value, value};
}

inline void Require(bool condition, const Message& message)
{
    if (!condition) [[unlikely]]
        Raise<BitstreamException>(message);
}

/// The value, once it is known to lie in the range.
template <std::integral T>
T Checked(T value, Range range, const Message& message)
{
    Require(range.Contains(static_cast<int64_t>(value)), message);
    return value;
}

/// ue(v). With a narrower Stored, the check applies to the low bits that such a field keeps.
template <std::integral Stored = uint32_t>
Stored ReadUE(BitsReader& reader, Range range, const Message& message)
{
    return Checked(static_cast<Stored>(reader.GetUEGolomb()), range, message);
}

/// se(v). With a narrower Stored, the check applies to the low bits that such a field keeps.
template <std::integral Stored = int32_t>
Stored ReadSE(BitsReader& reader, Range range, const Message& message)
{
    return Checked(static_cast<Stored>(reader.GetSEGolomb()), range, message);
}

/// u(n), with a `count` of at most 32.
inline uint32_t ReadBits(BitsReader& reader, size_t count, Range range, const Message& message)
{
    return Checked(reader.GetBits<uint32_t>(count), range, message);
}

} // namespace Ostrel::Proc::CodecParsers
