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

// A longer run of zeros raises even in no-throw mode. That is too slow for a damaged packet, which can
// hold a hundred thousand such units in each megabyte.
bool IsAtGolombCode(const BitsReader& reader)
{
    constexpr size_t MAX_PREFIX_BITS = 31;
    return reader.ShowBits<uint32_t>(std::min(MAX_PREFIX_BITS, reader.BitsRemaining())) != 0;
}

// Stands at first_mb_in_slice, in the unit as it is: that code and slice_type of a real picture are too
// short to need an emulation-prevention byte.
BitsReader OpenSliceHeader(Nalu unit)
{
    return BitsReader(unit.subspan(1));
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

    BitsReader reader = OpenSliceHeader(unit);
    reader.SetNoThrow(true);
    if (!IsAtGolombCode(reader))
        return H264_NO_SLICE_TYPE;
    reader.GetUEGolomb(); // first_mb_in_slice
    if (!IsAtGolombCode(reader))
        return H264_NO_SLICE_TYPE;
    const uint32_t kind = ToH264SliceKind(reader.GetUEGolomb());
    return reader.BitsRemaining() > 0 ? kind : H264_NO_SLICE_TYPE;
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

    BitsReader reader = OpenSliceHeader(unit);
    reader.GetUEGolomb(); // first_mb_in_slice
    return GetH264NALUTypeName(type) + ' ' + H264SliceTypeNames[ToH264SliceKind(reader.GetUEGolomb())];
}

} // namespace Ostrel::Proc::CodecParsers
