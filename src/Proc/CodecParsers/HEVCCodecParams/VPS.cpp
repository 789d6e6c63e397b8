/*
 * Parses a video parameter set into an HEVC_VPS record. HEVC_VPS::Decode strips the escapes,
 * checks the unit type and reads the fields in bitstream order, with one helper each for the
 * sub-layer ordering, the layer sets and the timing. The helpers advance the same reader and lean
 * on counts stored in the record before them, so their order is fixed.
 */
#include "Proc/CodecParsers/HEVCCodecParams/VPS.h"

#include "Proc/CodecParsers/CheckedReads.h"
#include "Proc/CodecParsers/HEVCCodecParams/NALUnit.h"

#include <algorithm>

namespace Ostrel::Proc::CodecParsers {
namespace {

namespace SubLayerOrdering {

void Decode(BitsReader& reader, HEVC_VPS& vps)
{
    const size_t highest = vps.vps_max_sub_layers_minus1;
    vps.vps_sub_layer_ordering_info_present_flag = reader.GetBit();
    // When the flag is 0, only the highest sub-layer's values are coded. With highest = 2 the loop
    // then runs once, for entry 2, and the fills below copy it to entries 0 and 1. When the flag
    // is 1, first is 0 and the fills do nothing.
    const size_t first = vps.vps_sub_layer_ordering_info_present_flag ? 0 : highest;
    for (size_t i = first; i <= highest; ++i)
    {
        vps.vps_max_dec_pic_buffering_minus1[i] =
            ReadUE<uint8_t>(reader, Below(HEVC_MAX_DPB_SIZE), "vps_max_dec_pic_buffering_minus1 out of range");
        // The limit is the value just read for the same sub-layer, so the buffering size has to be
        // read first.
        vps.vps_max_num_reorder_pics[i] = ReadUE<uint8_t>(reader, AtMost(vps.vps_max_dec_pic_buffering_minus1[i]),
                                                          "vps_max_num_reorder_pics out of range");
        vps.vps_max_latency_increase_plus1[i] = reader.GetUEGolomb();
    }
    std::fill_n(vps.vps_max_dec_pic_buffering_minus1.begin(), first, vps.vps_max_dec_pic_buffering_minus1[highest]);
    std::fill_n(vps.vps_max_num_reorder_pics.begin(), first, vps.vps_max_num_reorder_pics[highest]);
    std::fill_n(vps.vps_max_latency_increase_plus1.begin(), first, vps.vps_max_latency_increase_plus1[highest]);
}

} // namespace SubLayerOrdering

namespace LayerSets {

void Decode(BitsReader& reader, HEVC_VPS& vps)
{
    vps.vps_max_layer_id = ReadBits(reader, 6, Below(HEVC_MAX_LAYERS), "vps_max_layer_id out of range");
    vps.vps_num_layer_sets_minus1 =
        ReadUE<uint16_t>(reader, Below(HEVC_VPS::MAX_LAYER_SETS), "vps_num_layer_sets_minus1 out of range");
    // Layer set 0 is not coded, hence the factor without + 1: a highest layer id of 5 and 3
    // further sets make 6 * 3 = 18 flags. The check comes before the resize, so that a short unit
    // can't claim a large table.
    const size_t flagCount = (size_t{vps.vps_max_layer_id} + 1) * vps.vps_num_layer_sets_minus1;
    Require(flagCount <= reader.BitsRemaining(), "too many layer_id_included_flags");

    vps.layer_id_included_flag.resize(vps.vps_num_layer_sets_minus1 + 1);
    vps.layer_id_included_flag[0][0] = 1; // layer set 0 is the base layer alone
    for (size_t i = 1; i <= vps.vps_num_layer_sets_minus1; ++i)
    {
        for (size_t j = 0; j <= vps.vps_max_layer_id; ++j)
            vps.layer_id_included_flag[i][j] = reader.GetBit();
    }
}

} // namespace LayerSets

namespace Timing {

void Decode(BitsReader& reader, HEVC_VPS& vps)
{
    vps.vps_num_units_in_tick = reader.GetBits<uint32_t>(32);
    vps.vps_time_scale = reader.GetBits<uint32_t>(32);
    vps.vps_poc_proportional_to_timing_flag = reader.GetBit();
    if (vps.vps_poc_proportional_to_timing_flag)
        vps.vps_num_ticks_poc_diff_one_minus1 = reader.GetUEGolomb();

    // There are at most 1024 layer sets, so this limit also keeps i inside the two arrays of
    // MAX_LAYER_SETS entries.
    vps.vps_num_hrd_parameters =
        ReadUE<uint16_t>(reader, AtMost(vps.vps_num_layer_sets_minus1 + 1), "vps_num_hrd_parameters out of range");
    for (size_t i = 0; i < vps.vps_num_hrd_parameters; ++i)
    {
        vps.hrd_layer_set_idx[i] = reader.GetUEGolomb();
        // The first entry has no flag in the bitstream; reading one would shift everything after
        // it.
        vps.cprms_present_flag[i] = i == 0 ? 1 : reader.GetBit();
        // An entry takes 7 KB, so the list grows with what the unit holds, not with what it claims.
        vps.hrd_parameters.emplace_back().Decode(reader, vps.cprms_present_flag[i], vps.vps_max_sub_layers_minus1);
    }
}

} // namespace Timing

} // namespace

void HEVC_VPS::Decode(Nalu unit)
{
    *this = {};
    BitsReader reader(NALUToRBSP(unit));
    Require(HEVCNALUHeader::Read(reader).nal_unit_type == HEVC_NALU_VPS, "NALU is not a VPS");

    vps_video_parameter_set_id = reader.GetBits<uint8_t>(4);
    vps_base_layer_internal_flag = reader.GetBit();
    vps_base_layer_available_flag = reader.GetBit();
    vps_max_layers_minus1 = ReadBits(reader, 6, Below(HEVC_MAX_LAYERS), "vps_max_layers_minus1 out of range");
    vps_max_sub_layers_minus1 =
        ReadBits(reader, 3, Below(HEVC_MAX_SUB_LAYERS), "vps_max_sub_layers_minus1 out of range");
    vps_temporal_id_nesting_flag = reader.GetBit();
    ReadBits(reader, 16, Exactly(0xFFFF), "vps_reserved_ffff_16bits is not 0xffff");
    profile_tier_level.Decode(reader, vps_max_sub_layers_minus1);
    SubLayerOrdering::Decode(reader, *this);
    LayerSets::Decode(reader, *this);
    vps_timing_info_present_flag = reader.GetBit();
    if (vps_timing_info_present_flag)
        Timing::Decode(reader, *this);
    vps_extension_flag = reader.GetBit();
}

// Decode fills the highest entry whatever the present flag says and keeps it below
// HEVC_MAX_DPB_SIZE, so the cap matters just for a record filled some other way.
uint32_t HEVC_VPS::GetMaxNumReorderPics() const
{
    return std::min(vps_max_num_reorder_pics[vps_max_sub_layers_minus1], HEVC_MAX_DPB_SIZE);
}

} // namespace Ostrel::Proc::CodecParsers
