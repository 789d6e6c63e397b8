#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Ostrel::Proc::CodecParsers {

/// The borrowed bytes of one H.264 or HEVC NAL unit: with its header and its emulation prevention
/// bytes, without a start code or a length prefix.
using Nalu = std::span<const uint8_t>;

/// Follows two zero bytes wherever the next byte would be 0 to 3 (ITU-T H.264 7.4.1).
constexpr uint8_t EMULATION_PREVENTION_BYTE = 3;

/// The offset of the first 00 00 01, or the size of the bytes when there is none.
size_t FindStartCode(std::span<const uint8_t> bytes);

/// The offset of the first 00 00 03, or the size of the bytes when there is none.
size_t FindEscape(std::span<const uint8_t> bytes);

/// NALUToRBSP takes an escape that no byte follows for data. This drops it first, from a slice that is
/// padded with cabac_zero_words (ITU-T H.264 7.4.1) or from a unit that was cut there.
inline Nalu WithoutClosingEscape(Nalu nalu)
{
    return nalu.size() >= 3 && FindEscape(nalu.last(3)) == 0 ? nalu.first(nalu.size() - 1) : nalu;
}

/// A copy of the unit, header included, without its emulation prevention bytes.
std::vector<uint8_t> NALUToRBSP(Nalu nalu);

inline std::vector<uint8_t> NALUToRBSP(const uint8_t* data, size_t size)
{
    return NALUToRBSP({data, size});
}

} // namespace Ostrel::Proc::CodecParsers
