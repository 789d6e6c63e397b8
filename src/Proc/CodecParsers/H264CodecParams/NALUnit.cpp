#include "Proc/CodecParsers/H264CodecParams/NALUnit.h"

#include "Proc/CodecParsers/CheckedReads.h"

#include <array>

namespace Ostrel::Proc::CodecParsers {
namespace {

constexpr std::array<const char*, 32> H264NALUTypeNames = {
    "Unspecified 0",
    "Coded slice of a non-IDR picture",
    "Coded slice data partition A",
    "Coded slice data partition B",
    "Coded slice data partition C",
    "IDR",
    "SEI",
    "SPS",
    "PPS",
    "AUD",
    "End of sequence",
    "End of stream",
    "Filler data",
    "SPS extension",
    "Prefix",
    "Subset SPS",
    "Depth parameter set",
    "Reserved 17",
    "Reserved 18",
    "Auxiliary coded picture without partitioning",
    "Slice extension",
    "Slice extension for a depth view or a 3D-AVC texture view",
    "Reserved 22",
    "Reserved 23",
    "Unspecified 24",
    "Unspecified 25",
    "Unspecified 26",
    "Unspecified 27",
    "Unspecified 28",
    "Unspecified 29",
    "Unspecified 30",
    "Unspecified 31",
};

constexpr std::array<const char*, 5> H264SliceTypeNames = {"[P]", "[B]", "[I]", "[SP]", "[SI]"};

// Reads the unit as it stands: first_mb_in_slice and slice_type of a real picture are too short to
// need an emulation-prevention byte.
H264SliceKind ReadSliceKind(BitsReader& reader)
{
    reader.SkipBits(8);   // the NAL unit header
    reader.GetUEGolomb(); // first_mb_in_slice
    return ToH264SliceKind(reader.GetUEGolomb());
}

} // namespace

H264NALUHeader H264NALUHeader::Read(BitsReader& reader)
{
    reader.SkipBits(1); // forbidden_zero_bit
    return {.nal_ref_idc = reader.GetBits<uint8_t>(2), .nal_unit_type = reader.GetBits<uint8_t>(5)};
}

int GetH264NALUType(Nalu unit)
{
    Require(!unit.empty(), "Empty NALU");
    return unit.front() & 0x1F;
}

uint32_t GetH264SliceType(Nalu unit)
{
    if (!IsH264VCL(GetH264NALUType(unit)))
        return H264_NO_SLICE_TYPE;

    BitsReader reader(unit);
    reader.SetNoThrow(true);
    try
    {
        const uint32_t kind = ReadSliceKind(reader);
        return reader.BitsRemaining() > 0 ? kind : H264_NO_SLICE_TYPE;
    }
    catch (const BitstreamException&)
    {
        // A run of zeros too long for an Exp-Golomb code raises even in no-throw mode.
        return H264_NO_SLICE_TYPE;
    }
}

std::string GetH264NALUTypeName(uint32_t type)
{
    return type < H264NALUTypeNames.size() ? H264NALUTypeNames[type] : "";
}

std::string H264NALUToString(Nalu unit)
{
    const int type = GetH264NALUType(unit);
    if (!IsH264VCL(type))
        return GetH264NALUTypeName(type);

    BitsReader reader(unit);
    return GetH264NALUTypeName(type) + ' ' + H264SliceTypeNames[ReadSliceKind(reader)];
}

} // namespace Ostrel::Proc::CodecParsers
