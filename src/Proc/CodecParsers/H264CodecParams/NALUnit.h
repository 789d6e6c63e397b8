#pragma once

#include "Proc/CodecParsers/Nalu.h"

#include <cstdint>
#include <string>

namespace Ostrel::Proc::CodecParsers {

class BitsReader;

/// nal_unit_type, ITU-T H.264 Table 7-1.
enum H264NALUType : uint8_t
{
    H264_NALU_SLICE = 1,
    H264_NALU_PARTITION_A = 2,
    H264_NALU_PARTITION_B = 3,
    H264_NALU_PARTITION_C = 4,
    H264_NALU_IDR = 5,
    H264_NALU_SEI = 6,
    H264_NALU_SPS = 7,
    H264_NALU_PPS = 8,
};

/// slice_type modulo 5, Table 7-6.
enum H264SliceKind : uint8_t
{
    H264_SLICE_P,
    H264_SLICE_B,
    H264_SLICE_I,
    H264_SLICE_SP,
    H264_SLICE_SI,
};

constexpr uint32_t H264_NO_SLICE_TYPE = 0xFFFFFFFF;

constexpr H264SliceKind ToH264SliceKind(uint32_t slice_type)
{
    return static_cast<H264SliceKind>(slice_type % 5);
}

constexpr bool IsH264VCL(int type)
{
    return type >= H264_NALU_SLICE && type <= H264_NALU_IDR;
}

constexpr bool IsH264IDR(int type)
{
    return type == H264_NALU_IDR;
}

/// The first byte of a NAL unit, 7.3.1.
struct H264NALUHeader
{
    uint8_t nal_ref_idc = 0;
    uint8_t nal_unit_type = 0;

    static H264NALUHeader Read(BitsReader& reader);
};

/// An empty unit raises, here and in every function that takes a unit.
int GetH264NALUType(Nalu unit);

/// The H264SliceKind of a VCL unit, from its first bytes and without parameter sets. Any other unit,
/// and one that is cut short or damaged, gives H264_NO_SLICE_TYPE.
uint32_t GetH264SliceType(Nalu unit);

/// Empty for a number that is no nal_unit_type.
std::string GetH264NALUTypeName(uint32_t type);

/// For diagnostics: "PPS", "IDR [I]". Raises for a VCL unit that ends before its slice_type does.
std::string H264NALUToString(Nalu unit);

} // namespace Ostrel::Proc::CodecParsers
