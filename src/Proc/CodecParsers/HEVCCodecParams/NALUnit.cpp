/*
 * Takes the type and the other fields out of an H.265 NAL unit header, and turns type numbers into
 * names. The name tables are indexed by the raw numbers, so their order is part of the code.
 */
#include "Proc/CodecParsers/HEVCCodecParams/NALUnit.h"

#include "Proc/CodecParsers/CheckedReads.h"

#include <array>

namespace Ostrel::Proc::CodecParsers {
namespace {

// Six bits give 64 types, and each has its entry, reserved ones included, so that a position
// equals its nal_unit_type.
constexpr std::array<const char*, 64> NALU_TYPE_NAMES = {
    "TRAIL_N",     "TRAIL_R",        "TSA_N",          "TSA_R",       "STSA_N",         "STSA_R",         "RADL_N",
    "RADL_R",      "RASL_N",         "RASL_R",         "RSV_VCL_N10", "RSV_VCL_R11",    "RSV_VCL_N12",    "RSV_VLC_R13",
    "RSV_VCL_N14", "RSV_VCL_R15",    "BLA_W_LP",       "BLA_W_RADL",  "BLA_N_LP",       "IDR_W_RADL",     "IDR_N_LP",
    "CRA_NUT",     "RSV_IRAP_VCL22", "RSV_IRAP_VCL23", "RSV_VCL24",   "RSV_VCL25",      "RSV_VCL26",      "RSV_VCL27",
    "RSV_VCL28",   "RSV_VCL29",      "RSV_VCL30",      "RSV_VCL31",   "VPS_NUT",        "SPS_NUT",        "PPS_NUT",
    "AUD_NUT",     "EOS_NUT",        "EOB_NUT",        "FD_NUT",      "PREFIX_SEI_NUT", "SUFFIX_SEI_NUT", "RSV_NVCL41",
    "RSV_NVCL42",  "RSV_NVCL43",     "RSV_NVCL44",     "RSV_NVCL45",  "RSV_NVCL46",     "RSV_NVCL47",     "UNSPEC48",
    "UNSPEC49",    "UNSPEC50",       "UNSPEC51",       "UNSPEC52",    "UNSPEC53",       "UNSPEC54",       "UNSPEC55",
    "UNSPEC56",    "UNSPEC57",       "UNSPEC58",       "UNSPEC59",    "UNSPEC60",       "UNSPEC61",       "UNSPEC62",
    "UNSPEC63",
};

// In the order of HEVCSliceType, where B is 0.
constexpr std::array<const char*, 3> SLICE_TYPE_NAMES = {"[B]", "[P]", "[I]"};

} // namespace

// Types 22 and 23 are missing here although IsHEVCIRAP accepts them: they are reserved.
const std::unordered_set<int> HevcVclNalTypes = {
    HEVC_NALU_TRAIL_N,  HEVC_NALU_TRAIL_R,    HEVC_NALU_TSA_N,    HEVC_NALU_TSA_R,
    HEVC_NALU_STSA_N,   HEVC_NALU_STSA_R,     HEVC_NALU_RADL_N,   HEVC_NALU_RADL_R,
    HEVC_NALU_RASL_N,   HEVC_NALU_RASL_R,     HEVC_NALU_BLA_W_LP, HEVC_NALU_BLA_W_RADL,
    HEVC_NALU_BLA_N_LP, HEVC_NALU_IDR_W_RADL, HEVC_NALU_IDR_N_LP, HEVC_NALU_CRA,
};

// A braced list is evaluated from left to right, so the reads follow the order of the bits. The
// call consumes 16 bits in all.
HEVCNALUHeader HEVCNALUHeader::Read(BitsReader& reader)
{
    reader.SkipBits(1); // forbidden_zero_bit
    return {.nal_unit_type = reader.GetBits<uint8_t>(6),
            .nuh_layer_id = reader.GetBits<uint8_t>(6),
            .nuh_temporal_id_plus1 = reader.GetBits<uint8_t>(3)};
}

// Needs only the first byte: 0x42 shifted right by one is 0x21, or 33, an SPS. The mask drops the
// forbidden bit if it is set.
int GetHEVCNALUType(Nalu unit)
{
    Require(!unit.empty(), "Empty NALU");
    return (unit.front() >> 1) & 0x3F;
}

std::string GetHEVCNALUTypeName(uint32_t type)
{
    return type < NALU_TYPE_NAMES.size() ? NALU_TYPE_NAMES[type] : "";
}

std::string GetHEVCSliceTypeName(uint32_t slice_type)
{
    return slice_type < SLICE_TYPE_NAMES.size() ? SLICE_TYPE_NAMES[slice_type] : "";
}

} // namespace Ostrel::Proc::CodecParsers
