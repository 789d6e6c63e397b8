/*
 * Decodes a picture parameter set against the sequence parameter set it names. HEVC_PPS::Decode
 * clears the record, reads the fixed fields and hands the optional blocks, each behind a flag, to
 * the helpers above it. One reader runs through them all, so an element left out or read twice
 * shifts everything that follows. Sizes and bit depths of the SPS bound several values here, which
 * is why it has to be in the store beforehand.
 */
#include "Proc/CodecParsers/HEVCCodecParams/PPS.h"

#include "Proc/CodecParsers/CheckedReads.h"
#include "Proc/CodecParsers/HEVCCodecParams/NALUnit.h"
#include "Proc/CodecParsers/HEVCCodecParams/ParameterSets.h"

#include <glog/logging.h>

#include <algorithm>

namespace Ostrel::Proc::CodecParsers {
namespace {

namespace Tiles {

// Counts are stored less one, and the last column and row have no size in the stream: a
// num_tile_columns_minus1 of 3 means four columns but three widths. The counts are checked before
// they serve as loop bounds.
void Decode(BitsReader& reader, HEVC_PPS& pps, const HEVC_SPS& sps)
{
    pps.num_tile_columns_minus1 =
        ReadUE<uint8_t>(reader, AtMost(HEVC_PPS::MAX_TILE_COLUMNS_MINUS1), "num_tile_columns_minus1 out of range");
    pps.num_tile_rows_minus1 =
        ReadUE<uint8_t>(reader, AtMost(HEVC_PPS::MAX_TILE_ROWS_MINUS1), "num_tile_rows_minus1 out of range");
    pps.uniform_spacing_flag = reader.GetBit();
    // With uniform spacing no sizes are sent, and the arrays keep the zeros from the start of the
    // decoding.
    if (!pps.uniform_spacing_flag)
    {
        for (size_t i = 0; i < pps.num_tile_columns_minus1; ++i)
        {
            pps.column_width_minus1[i] =
                ReadUE<uint16_t>(reader, AtMost(sps.pic_width_in_luma_samples), "column_width_minus1 out of range");
        }
        for (size_t i = 0; i < pps.num_tile_rows_minus1; ++i)
        {
            pps.row_height_minus1[i] =
                ReadUE<uint16_t>(reader, AtMost(sps.pic_height_in_luma_samples), "row_height_minus1 out of range");
        }
    }
    pps.loop_filter_across_tiles_enabled_flag = reader.GetBit();
}

} // namespace Tiles

namespace Deblocking {

void Decode(BitsReader& reader, HEVC_PPS& pps)
{
    pps.deblocking_filter_override_enabled_flag = reader.GetBit();
    pps.pps_deblocking_filter_disabled_flag = reader.GetBit();
    // The offsets are absent from the stream when the filter is off, and stay 0.
    if (pps.pps_deblocking_filter_disabled_flag)
        return;
    // Both offsets are stored halved, so -6 to 6 stands for -12 to 12.
    pps.pps_beta_offset_div2 = ReadSE<int8_t>(reader, Between(-6, 6), "pps_beta_offset_div2 out of range");
    pps.pps_tc_offset_div2 = ReadSE<int8_t>(reader, Between(-6, 6), "pps_tc_offset_div2 out of range");
}

} // namespace Deblocking

namespace RangeExtension {

// The scale may go up to the bit depth less 10, and not below 0. For 12 bits the argument is 4 and
// the limit 4 + 8 - 10 = 2; for 8 bits the difference is -2, so only 0 is allowed.
Range SaoOffsetScaleRange(int bit_depth_minus8)
{
    return AtMost(std::max(0, bit_depth_minus8 + 8 - 10));
}

void Decode(BitsReader& reader, HEVC_PPS& pps, const HEVC_SPS& sps)
{
    if (pps.transform_skip_enabled_flag)
        pps.log2_max_transform_skip_block_size_minus2 = reader.GetUEGolomb();
    pps.cross_component_prediction_enabled_flag = reader.GetBit();
    pps.chroma_qp_offset_list_enabled_flag = reader.GetBit();
    if (pps.chroma_qp_offset_list_enabled_flag)
    {
        pps.diff_cu_chroma_qp_offset_depth = reader.GetUEGolomb();
        // Checked before the loop, which uses it as the last index into both lists. The largest
        // value, 5, gives six pairs.
        pps.chroma_qp_offset_list_len_minus1 =
            ReadUE<uint8_t>(reader, Below(HEVC_PPS::MAX_CHROMA_QP_OFFSETS),
                            "chroma_qp_offset_list_len_minus1 shall be in the range [0, 5]");
        for (size_t i = 0; i <= pps.chroma_qp_offset_list_len_minus1; ++i)
        {
            pps.cb_qp_offset_list[i] = reader.GetSEGolomb();
            pps.cr_qp_offset_list[i] = reader.GetSEGolomb();
        }
    }
    pps.log2_sao_offset_scale_luma = ReadUE<uint8_t>(reader, SaoOffsetScaleRange(sps.bit_depth_luma_minus8),
                                                     "log2_sao_offset_scale_luma out of range");
    pps.log2_sao_offset_scale_chroma = ReadUE<uint8_t>(reader, SaoOffsetScaleRange(sps.bit_depth_chroma_minus8),
                                                       "log2_sao_offset_scale_chroma out of range");
}

} // namespace RangeExtension

namespace PalettePredictor {

void Decode(BitsReader& reader, HEVC_PPS& pps, const HEVC_SPS& sps)
{
    // The limit is the number of entries that an HEVCPalette has for one component.
    pps.pps_num_palette_predictor_initializers = ReadUE<uint8_t>(reader, AtMost(HEVC_MAX_PALETTE_PREDICTOR_SIZE),
                                                                 "pps_num_palette_predictor_initializers out of range");
    // Zero is valid and means an empty initializer; the stream then has none of the fields below.
    if (pps.pps_num_palette_predictor_initializers == 0)
        return;

    pps.monochrome_palette_flag = reader.GetBit();
    // The depths are sent again but must agree with the SPS. They also set the width of the
    // entries below, so a wrong one would misplace the rest of the reading.
    pps.luma_bit_depth_entry_minus8 =
        ReadUE<uint8_t>(reader, Exactly(sps.bit_depth_luma_minus8), "Invalid value of luma_bit_depth_entry_minus8");
    if (!pps.monochrome_palette_flag)
    {
        pps.chroma_bit_depth_entry_minus8 = ReadUE<uint8_t>(reader, Exactly(sps.bit_depth_chroma_minus8),
                                                            "Invalid value of chroma_bit_depth_entry_minus8");
    }
    // A monochrome palette ends after component 0, so the chroma depth, which was not read, is not
    // used.
    const size_t numComps = pps.monochrome_palette_flag ? 1 : 3;
    for (size_t comp = 0; comp < numComps; ++comp)
    {
        // A stored depth of 2 makes each entry 10 bits wide.
        const size_t bitDepth = (comp == 0 ? pps.luma_bit_depth_entry_minus8 : pps.chroma_bit_depth_entry_minus8) + 8;
        for (size_t i = 0; i < pps.pps_num_palette_predictor_initializers; ++i)
            pps.pps_palette_predictor_initializer[comp][i] = reader.GetBits<uint16_t>(bitDepth);
    }
}

} // namespace PalettePredictor

namespace ScreenContentExtension {

void Decode(BitsReader& reader, HEVC_PPS& pps, const HEVC_SPS& sps)
{
    pps.pps_curr_pic_ref_enabled_flag = reader.GetBit();
    pps.residual_adaptive_colour_transform_enabled_flag = reader.GetBit();
    if (pps.residual_adaptive_colour_transform_enabled_flag)
    {
        pps.pps_slice_act_qp_offsets_present_flag = reader.GetBit();
        // The names tell what was added to the offset: with 5 taken off, -7 to 17 is -12 to 12.
        // The Cr offset below has 3 added instead, so its range of -9 to 15 comes to the same.
        pps.pps_act_y_qp_offset_plus5 =
            ReadSE<int8_t>(reader, Between(-7, 17), "pps_act_y_qp_offset_plus5 out of range");
        pps.pps_act_cb_qp_offset_plus5 =
            ReadSE<int8_t>(reader, Between(-7, 17), "pps_act_cb_qp_offset_plus5 out of range");
        pps.pps_act_cr_qp_offset_plus3 =
            ReadSE<int8_t>(reader, Between(-9, 15), "pps_act_cr_qp_offset_plus3 out of range");
    }
    pps.pps_palette_predictor_initializers_present_flag = reader.GetBit();
    if (pps.pps_palette_predictor_initializers_present_flag)
        PalettePredictor::Decode(reader, pps, sps);
}

} // namespace ScreenContentExtension

namespace Extensions {

void Decode(BitsReader& reader, HEVC_PPS& pps, const HEVC_SPS& sps)
{
    pps.pps_range_extension_flag = reader.GetBit();
    pps.pps_multilayer_extension_flag = reader.GetBit();
    pps.pps_3d_extension_flag = reader.GetBit();
    pps.pps_scc_extension_flag = reader.GetBit();
    pps.pps_extension_4bits = reader.GetBits<uint8_t>(4);

    // In the profiles of the standard's first version these bits are extension data, to be ignored.
    if (pps.pps_range_extension_flag &&
        sps.profile_tier_level.general_profile.profile_idc >= HEVC_PROFILE_RANGE_EXTENSIONS)
        RangeExtension::Decode(reader, pps, sps);
    // The length of this extension is not known without parsing it, so whatever comes behind it
    // can't be found. Decoding ends here without an error, and the screen content fields stay 0.
    // As this test comes first, a set 3D flag doesn't raise in that case.
    if (pps.pps_multilayer_extension_flag)
    {
        VLOG(20) << "Parse of HEVC PPS Multilayer Extension is not implemented";
        return;
    }
    Require(!pps.pps_3d_extension_flag, "pps_3d_extension not implemented");
    if (pps.pps_scc_extension_flag)
        ScreenContentExtension::Decode(reader, pps, sps);
}

} // namespace Extensions

} // namespace

// The range checks use the SPS that the store holds at the time of the call. They are not repeated
// here if another SPS later takes the same id.
void HEVC_PPS::Decode(Nalu unit, const HEVC_PS& store)
{
    *this = {};
    BitsReader reader(NALUToRBSP(unit));
    // Reading the header also moves the reader past its two bytes, to the first element of the
    // payload.
    Require(HEVCNALUHeader::Read(reader).nal_unit_type == HEVC_NALU_PPS, "NALU is not a PPS");

    pps_pic_parameter_set_id = ReadUE<uint8_t>(reader, Below(HEVC_MAX_PPS_COUNT), "PPS id out of range");
    pps_seq_parameter_set_id = ReadUE<uint8_t>(reader, Below(HEVC_MAX_SPS_COUNT), "SPS id out of range");
    const auto sps = store.FindSPS(pps_seq_parameter_set_id);
    // Raises when the SPS has not been added yet. The helpers below take it by reference and rely
    // on this check.
    Require(sps != nullptr, "invalid seq_parameter_set_id in pps");

    dependent_slice_segments_enabled_flag = reader.GetBit();
    output_flag_present_flag = reader.GetBit();
    num_extra_slice_header_bits = reader.GetBits<uint8_t>(3);
    sign_data_hiding_enabled_flag = reader.GetBit();
    cabac_init_present_flag = reader.GetBit();
    num_ref_idx_l0_default_active_minus1 = reader.GetUEGolomb();
    num_ref_idx_l1_default_active_minus1 = reader.GetUEGolomb();
    // Both values are stored less one, so 14 is the highest allowed and stands for 15 active
    // references.
    Require(std::max(num_ref_idx_l0_default_active_minus1, num_ref_idx_l1_default_active_minus1) < HEVC_MAX_ACTIVE_REFS,
            "Too many default refs in PPS");
    init_qp_minus26 = reader.GetSEGolomb();
    constrained_intra_pred_flag = reader.GetBit();
    transform_skip_enabled_flag = reader.GetBit();
    cu_qp_delta_enabled_flag = reader.GetBit();
    // Without the flag the depth isn't in the stream and stays 0.
    if (cu_qp_delta_enabled_flag)
    {
        diff_cu_qp_delta_depth = ReadUE<uint8_t>(reader, AtMost(sps->log2_diff_max_min_luma_coding_block_size),
                                                 "diff_cu_qp_delta_depth is invalid");
    }
    pps_cb_qp_offset = ReadSE<int8_t>(reader, Between(-12, 12), "pps_cb_qp_offset out of range");
    pps_cr_qp_offset = ReadSE<int8_t>(reader, Between(-12, 12), "pps_cr_qp_offset out of range");
    pps_slice_chroma_qp_offsets_present_flag = reader.GetBit();
    weighted_pred_flag = reader.GetBit();
    weighted_bipred_flag = reader.GetBit();
    transquant_bypass_enabled_flag = reader.GetBit();
    tiles_enabled_flag = reader.GetBit();
    entropy_coding_sync_enabled_flag = reader.GetBit();
    if (tiles_enabled_flag)
        Tiles::Decode(reader, *this, *sps);
    pps_loop_filter_across_slices_enabled_flag = reader.GetBit();
    deblocking_filter_control_present_flag = reader.GetBit();
    if (deblocking_filter_control_present_flag)
        Deblocking::Decode(reader, *this);
    pps_scaling_list_data_present_flag = reader.GetBit();
    if (pps_scaling_list_data_present_flag)
        scaling_list.Decode(reader);
    lists_modification_present_flag = reader.GetBit();
    // Merging can't reach beyond a coding tree block. For blocks of 64 samples the log2 size is 6,
    // so the stored value may be at most 4.
    log2_parallel_merge_level_minus2 =
        ReadUE<uint8_t>(reader, AtMost(sps->GetCtbLog2SizeY() - 2), "log2_parallel_merge_level_minus2 out of range");
    slice_segment_header_extension_present_flag = reader.GetBit();
    pps_extension_present_flag = reader.GetBit();
    // The extensions come last, so returning early from them loses no other field of the PPS.
    if (pps_extension_present_flag)
        Extensions::Decode(reader, *this, *sps);
}

} // namespace Ostrel::Proc::CodecParsers
