// HEVCDecoderConfigurationRecord, ISO/IEC 14496-15.

#include "Host/Proc/BlobFF.h"
#include "Proc/CodecParsers/H26xBitstreamParser/Records.h"
#include "Proc/CodecParsers/H26xBitstreamParser/Shared.h"
#include "Proc/CodecParsers/HEVCCodecParams.h"

namespace Ostrel::Proc::CodecParsers {
namespace {

// The sum of what AppendFixedFields writes ahead of the length size: 8 bits of version, 96 of
// profile and level, 16 of segmentation, 32 for four one-byte groups, 16 of frame rate and 6 of
// frame rate mode and sub-layers. A field added or resized there has to change this number too.
constexpr size_t BITS_BEFORE_LENGTH_SIZE = 174;

void AppendProfileAndLevel(H26xBitstreamBuilder& builder, const HEVC_PTL& ptl)
{
    const HEVCProfile& profile = ptl.general_profile;
    builder.AppendU64(profile.profile_space, 2);
    builder.AppendBit(profile.tier_flag);
    builder.AppendU64(profile.profile_idc, 5);
    for (const uint8_t byte : profile.profile_compatibility_bytes)
        builder.AppendU64(byte, 8);
    for (const uint8_t byte : profile.constraint_indicator_bytes)
        builder.AppendU64(byte, 8);
    builder.AppendU64(ptl.general_level_idc, 8);
}

// Profile, level and sub-layer data come from the VPS, chroma format and bit depths from the SPS.
// Fields that neither supplies are written as 0, which for parallelismType and avgFrameRate means
// unknown.
void AppendFixedFields(H26xBitstreamBuilder& builder, const HEVC_VPS& vps, const HEVC_SPS& sps, size_t lengthSize)
{
    builder.AppendU64(CONFIGURATION_VERSION, 8);
    AppendProfileAndLevel(builder, vps.profile_tier_level);
    AppendReserved(builder, 4);
    builder.AppendU64(0, 12); // min_spatial_segmentation_idc
    AppendReserved(builder, 6);
    builder.AppendU64(0, 2); // parallelismType
    AppendReserved(builder, 6);
    builder.AppendU64(sps.chroma_format_idc, 2);
    AppendReserved(builder, 5);
    builder.AppendU64(sps.bit_depth_luma_minus8, 3);
    AppendReserved(builder, 5);
    builder.AppendU64(sps.bit_depth_chroma_minus8, 3);
    builder.AppendU64(0, 16); // avgFrameRate
    builder.AppendU64(0, 2);  // constantFrameRate
    // The record wants the count itself: a stream with one sub-layer has 0 in the VPS and gets 1
    // here.
    builder.AppendU64(vps.vps_max_sub_layers_minus1 + 1, 3);
    builder.AppendBit(vps.vps_temporal_id_nesting_flag);
    builder.AppendU64(lengthSize - 1, 2);
}

/// The units are all of one type.
void AppendArray(H26xBitstreamBuilder& builder, const std::vector<Nalu>& nalus)
{
    builder.AppendU64(0, 2); // array_completeness, reserved
    // front() needs a list with at least one unit, which NalusToHVCC ensures by erasing the empty
    // ones.
    builder.AppendU64(GetHEVCNALUType(nalus.front()), 6);
    builder.AppendU64(Checked(nalus.size(), AtMost(UINT16_MAX), "NALU count is too high"), 16);
    AppendRecordNalus(builder, nalus, "NALU length is too high");
}

} // namespace

RecordContents ReadHVCC(std::span<const uint8_t> record)
{
    BitsReader reader(record);
    RecordContents contents;
    reader.SkipBits(BITS_BEFORE_LENGTH_SIZE);
    contents.lengthSize = reader.GetBits<uint8_t>(2) + 1;
    // The arrays are flattened into one list in record order. Their grouping is not kept, as the
    // type can be read from the unit's own header.
    for (auto arrays = reader.GetBits<uint8_t>(8); arrays > 0; --arrays)
    {
        reader.SkipBits(2); // array_completeness, reserved
        const int type = reader.GetBits<uint8_t>(6);
        for (auto units = reader.GetBits<uint16_t>(16); units > 0; --units)
        {
            const Nalu nalu = ReadRecordNalu(reader, "The hvcC header contains invalid data");
            // The type is stated twice, by the array and by the unit; a mismatch means that the
            // data is no valid record.
            Require(GetHEVCNALUType(nalu) == type, "The hvcC header contains invalid data");
            contents.nalus.push_back(nalu);
        }
    }
    return contents;
}

boost::intrusive_ptr<IBlob> NalusToHVCC(const std::vector<Nalu>& nalus, size_t lengthSize)
{
    CheckNaluLengthSize(lengthSize);

    // Decodes the units in list order and supplies the first VPS and SPS for the fixed fields.
    HEVC_PS store;
    for (const Nalu nalu : nalus)
        store.AddNALU(nalu);

    const auto select = [&](int type) { return SelectNalus(nalus, type, GetHEVCNALUType); };
    const auto vps = select(HEVC_NALU_VPS);
    const auto sps = select(HEVC_NALU_SPS);
    const auto pps = select(HEVC_NALU_PPS);
    Require(!vps.empty() && !sps.empty() && !pps.empty(), "No vps or sps or pps found!");
    Require(vps.size() < 16, "VPS count is too high");
    Require(sps.size() < 16, "SPS count is too high");
    Require(pps.size() < 64, "PPS count is too high");

    // Parameter sets come in the order in which they refer to each other, then SEI. Units of other
    // types are not written.
    std::vector arrays = {vps, sps, pps, select(HEVC_NALU_PREFIX_SEI), select(HEVC_NALU_SUFFIX_SEI)};
    // Has to come before the count is written: without SEI units the record announces 3 arrays,
    // with both kinds 5.
    std::erase_if(arrays, [](const auto& array) { return array.empty(); });

    H26xBitstreamBuilder builder(false);
    AppendFixedFields(builder, *store.vps.front(), *store.sps.front(), lengthSize);
    builder.AppendU64(arrays.size(), 8);
    for (const auto& array : arrays)
        AppendArray(builder, array);
    return BlobFF::Create(builder.GetBytes());
}

} // namespace Ostrel::Proc::CodecParsers
