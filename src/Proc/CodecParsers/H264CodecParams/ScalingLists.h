#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace Ostrel::Proc::CodecParsers {

class BitsReader;
struct H264_PPS;
struct H264_SPS;

/// Intra Y, Cb, Cr, then inter Y, Cb, Cr, each in raster order. The bitstream has the 4x4 lists in
/// this order too, but alternates between intra and inter for the 8x8 lists.
using H264ScalingLists4x4 = std::array<std::array<uint8_t, 16>, 6>;
using H264ScalingLists8x8 = std::array<std::array<uint8_t, 64>, 6>;

/// Reads a list's present flag and scaling_list(), ITU-T H.264 7.3.2.1.1.1. The three lists have 16
/// entries each, or 64. Returns the present flag shifted left by `index`.
uint16_t DecodeScalingList(BitsReader& reader, std::span<uint8_t> list, std::span<const uint8_t> defaultList,
                           std::span<const uint8_t> fallback, unsigned index);

/// Reads the scaling matrix of `pps`, or of `sps` when `pps` is null, with the fall-back rules of
/// Table 7-2. Lists that the syntax leaves out keep their values. Returns the present flags.
uint16_t DecodeScalingLists(BitsReader& reader, const H264_SPS& sps, const H264_PPS* pps, H264ScalingLists4x4& lists4x4,
                            H264ScalingLists8x8& lists8x8);

} // namespace Ostrel::Proc::CodecParsers
