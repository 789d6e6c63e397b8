#pragma once

#include "Proc/CodecParsers/Nalu.h"

#include <cstdint>
#include <string>
#include <unordered_set>

namespace Ostrel::Proc::CodecParsers {

class BitsReader;

/// nal_unit_type, ITU-T H.265 Table 7-1.
enum HEVCNALUType : uint8_t
{
    HEVC_NALU_TRAIL_N = 0,
    HEVC_NALU_TRAIL_R = 1,
    HEVC_NALU_TSA_N = 2,
    HEVC_NALU_TSA_R = 3,
    HEVC_NALU_STSA_N = 4,
    HEVC_NALU_STSA_R = 5,
    HEVC_NALU_RADL_N = 6,
    HEVC_NALU_RADL_R = 7,
    HEVC_NALU_RASL_N = 8,
    HEVC_NALU_RASL_R = 9,
    HEVC_NALU_BLA_W_LP = 16,
    HEVC_NALU_BLA_W_RADL = 17,
    HEVC_NALU_BLA_N_LP = 18,
    HEVC_NALU_IDR_W_RADL = 19,
    HEVC_NALU_IDR_N_LP = 20,
    HEVC_NALU_CRA = 21,
    HEVC_NALU_RSV_IRAP_VCL23 = 23,
    HEVC_NALU_VPS = 32,
    HEVC_NALU_SPS = 33,
    HEVC_NALU_PPS = 34,
    HEVC_NALU_PREFIX_SEI = 39,
    HEVC_NALU_SUFFIX_SEI = 40,
};

/// slice_type, Table 7-7.
enum HEVCSliceType : uint8_t
{
    HEVC_SLICE_B,
    HEVC_SLICE_P,
    HEVC_SLICE_I,
};

/// The types that hold a slice segment: the VCL types that are not reserved.
extern const std::unordered_set<int> HevcVclNalTypes;

/// nal_unit_header(), 7.3.1.2.
struct HEVCNALUHeader
{
    uint8_t nal_unit_type;
    uint8_t nuh_layer_id;
    uint8_t nuh_temporal_id_plus1;

    static HEVCNALUHeader Read(BitsReader& reader);
};

/// An empty unit raises, here and in every function that takes a unit.
int GetHEVCNALUType(Nalu unit);

constexpr bool IsHEVCIDR(int type)
{
    return type == HEVC_NALU_IDR_W_RADL || type == HEVC_NALU_IDR_N_LP;
}

constexpr bool IsHEVCIRAP(int type)
{
    return type >= HEVC_NALU_BLA_W_LP && type <= HEVC_NALU_RSV_IRAP_VCL23;
}

/// "CRA_NUT"; empty for a number that is no nal_unit_type.
std::string GetHEVCNALUTypeName(uint32_t type);

/// "[B]", "[P]" or "[I]"; empty for a number that is no slice_type.
std::string GetHEVCSliceTypeName(uint32_t slice_type);

} // namespace Ostrel::Proc::CodecParsers
