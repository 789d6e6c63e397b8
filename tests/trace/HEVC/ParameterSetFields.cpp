/*
 * Checks parsed VPS, SPS and PPS records against the fields FFmpeg traced for the same unit, one
 * syntax element at a time. Each comparison pairs a traced name with our value; where a last
 * argument is given, it is the value expected when the trace lacks the field. Structures shared
 * between units go to the functions declared in Fields.h, mostly behind the record's own present
 * flag, so a wrong flag also changes what is compared after it. An SPS needs its VPS for inferred
 * values, and a PPS needs its SPS for the profile. Where the two parsers are known to read
 * differently, an exception is noted and the rest of that structure is left out.
 */
#include "trace/HEVC/Fields.h"

namespace Ostrel::Test::HEVC {
namespace {

// A sub-layer without a value of its own has the highest sub-layer's.
template <class T>
void CompareOrdering(UnitCheck& check, std::string_view name, const HEVCPerSubLayer<T>& ours, size_t highest)
{
    // With highest 2 and only entry [2] traced as 4, entries 0 and 1 of our record must be 4 too.
    // If even the highest entry is missing, 0 is expected.
    const int64_t inferred = check.Traced(At(name, highest)).value_or(0);
    // The bound is inclusive because highest is an index, not a count: 0 still compares one
    // sub-layer.
    for (size_t i = 0; i <= highest; ++i)
        Field(check, At(name, i), ours[i], inferred);
}

// Called only for an SPS whose vui_parameters_present_flag is set. The sub-layer bound serves the
// HRD parameters alone.
void CompareVUI(UnitCheck& check, const HEVC_VUI& vui, size_t maxNumSubLayersMinus1)
{
    // The first VUI fields sit in a nested header record. The macro takes the record and the
    // member apart, so the traced name stays free of the "header" part.
    HEVC_FIELD(vui.header, aspect_ratio_info_present_flag);
    HEVC_FIELD(vui.header, aspect_ratio_idc);
    check.Field("sar_width", vui.header.sar_width);
    check.Field("sar_height", vui.header.sar_height);
    HEVC_FIELD(vui.header, overscan_info_present_flag);
    HEVC_FIELD(vui.header, overscan_appropriate_flag);
    HEVC_FIELD(vui.header, video_signal_type_present_flag);
    HEVC_FIELD(vui.header, video_format);
    HEVC_FIELD(vui.header, video_full_range_flag);
    HEVC_FIELD(vui.header, colour_description_present_flag);
    HEVC_FIELD(vui.header, colour_primaries);
    HEVC_FIELD(vui.header, transfer_characteristics);
    HEVC_FIELD(vui.header, matrix_coefficients);
    HEVC_FIELD(vui.header, chroma_loc_info_present_flag);
    HEVC_FIELD(vui.header, chroma_sample_loc_type_top_field);
    HEVC_FIELD(vui.header, chroma_sample_loc_type_bottom_field);
    HEVC_FIELD(vui, neutral_chroma_indication_flag);
    HEVC_FIELD(vui, field_seq_flag);
    HEVC_FIELD(vui, frame_field_info_present_flag);

    // FFmpeg knows the standard's layout only. Both readings of a well-formed SPS are the same.
    if (check.Unit().IsRefused() && !vui.default_display_window_flag && check.Traced("default_display_window_flag"))
        return check.Except("HEVC: in an SPS that FFmpeg refuses, the VUI may be read in the early layout");

    // The test above asks whether the field was traced at all, since Traced yields an optional: a
    // traced 0 counts as much as a 1. It has to stand ahead of this comparison, and the fields
    // before it are the same in both layouts.
    HEVC_FIELD(vui, default_display_window_flag);
    HEVC_FIELD(vui, def_disp_win_left_offset);
    HEVC_FIELD(vui, def_disp_win_right_offset);
    HEVC_FIELD(vui, def_disp_win_top_offset);
    HEVC_FIELD(vui, def_disp_win_bottom_offset);
    HEVC_FIELD(vui, vui_timing_info_present_flag);
    HEVC_FIELD(vui, vui_num_units_in_tick);
    HEVC_FIELD(vui, vui_time_scale);
    HEVC_FIELD(vui, vui_poc_proportional_to_timing_flag);
    HEVC_FIELD(vui, vui_num_ticks_poc_diff_one_minus1);
    // In a VUI the HRD syntax always begins with its common part, hence the constant true in the
    // call below. A VPS codes a flag for that instead.
    HEVC_FIELD(vui, vui_hrd_parameters_present_flag);
    if (vui.vui_hrd_parameters_present_flag)
        CompareHRD(check, vui.hrd_parameters, true, maxNumSubLayersMinus1);
    HEVC_FIELD(vui, bitstream_restriction_flag);
    HEVC_FIELD(vui, tiles_fixed_structure_flag);
    HEVC_FIELD(vui, motion_vectors_over_pic_boundaries_flag);
    HEVC_FIELD(vui, restricted_ref_pic_lists_flag);
    HEVC_FIELD(vui, min_spatial_segmentation_idc);
    HEVC_FIELD(vui, max_bytes_per_pic_denom);
    HEVC_FIELD(vui, max_bits_per_min_cu_denom);
    HEVC_FIELD(vui, log2_max_mv_length_horizontal);
    HEVC_FIELD(vui, log2_max_mv_length_vertical);
}

// No extension flag guards the fields of its extension here. For an absent extension the record
// therefore has to hold whatever Field expects of a field that was not traced.
void CompareSPSExtensions(UnitCheck& check, const HEVC_SPS& sps)
{
    HEVC_FIELD(sps, sps_range_extension_flag);
    HEVC_FIELD(sps, sps_multilayer_extension_flag);
    HEVC_FIELD(sps, sps_3d_extension_flag);
    HEVC_FIELD(sps, sps_scc_extension_flag);
    HEVC_FIELD(sps, sps_extension_4bits);
    HEVC_FIELD(sps, transform_skip_rotation_enabled_flag);
    HEVC_FIELD(sps, transform_skip_context_enabled_flag);
    HEVC_FIELD(sps, implicit_rdpcm_enabled_flag);
    HEVC_FIELD(sps, explicit_rdpcm_enabled_flag);
    HEVC_FIELD(sps, extended_precision_processing_flag);
    HEVC_FIELD(sps, intra_smoothing_disabled_flag);
    HEVC_FIELD(sps, high_precision_offsets_enabled_flag);
    HEVC_FIELD(sps, persistent_rice_adaptation_enabled_flag);
    HEVC_FIELD(sps, cabac_bypass_alignment_enabled_flag);
    HEVC_FIELD(sps, sps_curr_pic_ref_enabled_flag);
    HEVC_FIELD(sps, palette_mode_enabled_flag);
    HEVC_FIELD(sps, palette_max_size);
    HEVC_FIELD(sps, delta_palette_max_predictor_size);
    HEVC_FIELD(sps, motion_vector_resolution_control_idc);

    // FFmpeg keeps the names of a draft.
    Field(check, "sps_palette_predictor_initializer_present_flag", sps.sps_palette_predictor_initializers_present_flag);
    // The element is a count minus one, so 3 makes the call below compare entries 0 to 3 of each
    // component. A value of 0 still compares entry 0, even when no initializers are present.
    Field(check, "sps_num_palette_predictor_initializer_minus1", sps.sps_num_palette_predictor_initializers_minus1);
    ComparePalette(check, "sps_palette_predictor_initializers", sps.sps_palette_predictor_initializer,
                   sps.sps_num_palette_predictor_initializers_minus1 + 1);
    Field(check, "intra_boundary_filtering_disable_flag", sps.intra_boundary_filtering_disabled_flag);
    // The only field of the multi-layer extension. Nothing in our record is compared with it, so
    // it is passed over by name rather than left open.
    check.Skip({"inter_view_mv_vert_constraint_flag"});
}

// Compares in stages, because a PPS may be read only in part: first the extension flags, then the
// range extension, then the screen content fields. Each of the two early returns drops only the
// stages after it.
void ComparePPSExtensions(UnitCheck& check, const HEVC_PPS& pps, const HEVC_SPS& sps)
{
    // Asked before pps_range_extension_flag is compared. The same order holds elsewhere: Traced
    // looks a name up ahead of the Field call for it.
    const bool hasUnreadRangeExtension = HasUnreadRangeExtension(check, sps);
    // The flags are compared even when the range extension itself goes unread, so the record must
    // still carry them as traced.
    HEVC_FIELD(pps, pps_range_extension_flag);
    HEVC_FIELD(pps, pps_multilayer_extension_flag);
    HEVC_FIELD(pps, pps_3d_extension_flag);
    HEVC_FIELD(pps, pps_scc_extension_flag);
    HEVC_FIELD(pps, pps_extension_4bits);
    if (hasUnreadRangeExtension)
        return check.Except("HEVC: a PPS range extension is not read under the earlier profiles");

    HEVC_FIELD(pps, log2_max_transform_skip_block_size_minus2);
    HEVC_FIELD(pps, cross_component_prediction_enabled_flag);
    HEVC_FIELD(pps, chroma_qp_offset_list_enabled_flag);
    HEVC_FIELD(pps, diff_cu_chroma_qp_offset_depth);
    HEVC_FIELD(pps, chroma_qp_offset_list_len_minus1);
    check.Array("cb_qp_offset_list", pps.cb_qp_offset_list);
    check.Array("cr_qp_offset_list", pps.cr_qp_offset_list);
    HEVC_FIELD(pps, log2_sao_offset_scale_luma);
    HEVC_FIELD(pps, log2_sao_offset_scale_chroma);
    // Extensions follow each other in the order of their flags: range, multi-layer, 3D, screen
    // content. A reader that stops at the multi-layer extension never reaches the screen content
    // fields, so this exit stands between the two groups.
    if (pps.pps_multilayer_extension_flag)
        return check.Except("HEVC: a PPS is read up to its multi-layer extension");

    HEVC_FIELD(pps, pps_curr_pic_ref_enabled_flag);
    HEVC_FIELD(pps, residual_adaptive_colour_transform_enabled_flag);
    HEVC_FIELD(pps, pps_slice_act_qp_offsets_present_flag);
    HEVC_FIELD(pps, pps_act_y_qp_offset_plus5);
    HEVC_FIELD(pps, pps_act_cb_qp_offset_plus5);
    HEVC_FIELD(pps, pps_act_cr_qp_offset_plus3);
    HEVC_FIELD(pps, monochrome_palette_flag);
    HEVC_FIELD(pps, luma_bit_depth_entry_minus8);
    HEVC_FIELD(pps, chroma_bit_depth_entry_minus8);
    Field(check, "pps_palette_predictor_initializer_present_flag", pps.pps_palette_predictor_initializers_present_flag);
    // Unlike its SPS counterpart this is a plain count, passed on without adding one. A count of 0
    // compares no palette entry.
    Field(check, "pps_num_palette_predictor_initializer", pps.pps_num_palette_predictor_initializers);
    ComparePalette(check, "pps_palette_predictor_initializers", pps.pps_palette_predictor_initializer,
                   pps.pps_num_palette_predictor_initializers);
}

} // namespace

// Takes the flag from the trace, but the profile from our SPS record. If a profile_idc of 0 was
// replaced by a compatible profile, the replacement decides. An untraced flag gives false, because
// an empty optional never equals 1.
bool HasUnreadRangeExtension(const UnitCheck& check, const HEVC_SPS& sps)
{
    return check.Traced("pps_range_extension_flag") == 1 &&
           sps.profile_tier_level.general_profile.profile_idc < HEVC_PROFILE_RANGE_EXTENSIONS;
}

void CompareVPS(UnitCheck& check, const HEVC_VPS& vps)
{
    // Index of the highest sub-layer, used as an inclusive bound for the ordering fields and the
    // HRD parameters. It comes from our record, so a wrong value shifts those loops as well as
    // failing its own comparison below.
    const size_t highest = vps.vps_max_sub_layers_minus1;
    HEVC_FIELD(vps, vps_video_parameter_set_id);
    HEVC_FIELD(vps, vps_base_layer_internal_flag);
    HEVC_FIELD(vps, vps_base_layer_available_flag);
    HEVC_FIELD(vps, vps_max_layers_minus1);
    HEVC_FIELD(vps, vps_max_sub_layers_minus1);
    HEVC_FIELD(vps, vps_temporal_id_nesting_flag);
    // Fixed reserved bits, for which no member of the record is compared.
    check.Skip({"vps_reserved_0xffff_16bits"});
    ComparePTL(check, vps.profile_tier_level, highest);
    HEVC_FIELD(vps, vps_sub_layer_ordering_info_present_flag);
    CompareOrdering(check, "vps_max_dec_pic_buffering_minus1", vps.vps_max_dec_pic_buffering_minus1, highest);
    CompareOrdering(check, "vps_max_num_reorder_pics", vps.vps_max_num_reorder_pics, highest);
    CompareOrdering(check, "vps_max_latency_increase_plus1", vps.vps_max_latency_increase_plus1, highest);
    HEVC_FIELD(vps, vps_max_layer_id);
    HEVC_FIELD(vps, vps_num_layer_sets_minus1);
    // Layer set 0 is not coded: it holds layer 0 alone. With vps_max_layer_id 2 its row has to be
    // 1, 0, 0, which is what the last argument expresses. Later sets are coded, so there the
    // traced flags count.
    for (size_t i = 0; i <= vps.vps_num_layer_sets_minus1; ++i)
        for (size_t j = 0; j <= vps.vps_max_layer_id; ++j)
            Field(check, At("layer_id_included_flag", i, j), vps.layer_id_included_flag.at(i)[j], i == 0 && j == 0);
    HEVC_FIELD(vps, vps_timing_info_present_flag);
    HEVC_FIELD(vps, vps_num_units_in_tick);
    HEVC_FIELD(vps, vps_time_scale);
    HEVC_FIELD(vps, vps_poc_proportional_to_timing_flag);
    HEVC_FIELD(vps, vps_num_ticks_poc_diff_one_minus1);
    HEVC_FIELD(vps, vps_num_hrd_parameters);
    // The loop follows the order of the unit. The HRD structures repeat the same field names, so
    // taking them out of order would pair one structure with another's values.
    for (size_t i = 0; i < vps.vps_num_hrd_parameters; ++i)
    {
        HEVC_ENTRY(vps, hrd_layer_set_idx, i);
        // The flag is coded only from the second structure on; the first always has the common
        // part, hence the inferred 1.
        Field(check, At("cprms_present_flag", i), vps.cprms_present_flag[i], 1);
        CompareHRD(check, vps.hrd_parameters.at(i), vps.cprms_present_flag[i], highest);
    }
    HEVC_FIELD(vps, vps_extension_flag);
}

// Uses the VPS only for the two sub-layer values that an SPS of a higher layer may leave out.
// Everything else is compared with the SPS's own fields.
void CompareSPS(UnitCheck& check, const HEVC_SPS& sps, const HEVC_VPS& vps)
{
    const size_t highest = sps.sps_max_sub_layers_minus1;
    // Fetched before the field is compared, because the inference below needs it again.
    const auto extOrMax = check.Traced("sps_ext_or_max_sub_layers_minus1");
    HEVC_FIELD(sps, sps_video_parameter_set_id);
    HEVC_FIELD(sps, sps_ext_or_max_sub_layers_minus1);
    // A traced 7 means that the number of sub-layers comes from the VPS. So 7 with a VPS value of
    // 2 expects 2, while 3 expects 3. If neither element was traced, 0 is expected.
    Field(check, "sps_max_sub_layers_minus1", sps.sps_max_sub_layers_minus1,
          extOrMax == 7 ? vps.vps_max_sub_layers_minus1 : extOrMax.value_or(0));
    // If not coded, the flag is 1 for a single sub-layer; otherwise it follows the VPS.
    Field(check, "sps_temporal_id_nesting_flag", sps.sps_temporal_id_nesting_flag,
          highest == 0 || vps.vps_temporal_id_nesting_flag);
    ComparePTL(check, sps.profile_tier_level, highest);
    HEVC_FIELD(sps, sps_seq_parameter_set_id);
    HEVC_FIELD(sps, update_rep_format_flag);
    HEVC_FIELD(sps, sps_rep_format_idx);
    HEVC_FIELD(sps, chroma_format_idc);
    HEVC_FIELD(sps, separate_colour_plane_flag);
    HEVC_FIELD(sps, pic_width_in_luma_samples);
    HEVC_FIELD(sps, pic_height_in_luma_samples);
    HEVC_FIELD(sps, conformance_window_flag);
    HEVC_FIELD(sps, conf_win_left_offset);
    HEVC_FIELD(sps, conf_win_right_offset);
    HEVC_FIELD(sps, conf_win_top_offset);
    HEVC_FIELD(sps, conf_win_bottom_offset);
    HEVC_FIELD(sps, bit_depth_luma_minus8);
    HEVC_FIELD(sps, bit_depth_chroma_minus8);
    HEVC_FIELD(sps, log2_max_pic_order_cnt_lsb_minus4);
    HEVC_FIELD(sps, sps_sub_layer_ordering_info_present_flag);
    CompareOrdering(check, "sps_max_dec_pic_buffering_minus1", sps.sps_max_dec_pic_buffering_minus1, highest);
    CompareOrdering(check, "sps_max_num_reorder_pics", sps.sps_max_num_reorder_pics, highest);
    CompareOrdering(check, "sps_max_latency_increase_plus1", sps.sps_max_latency_increase_plus1, highest);
    HEVC_FIELD(sps, log2_min_luma_coding_block_size_minus3);
    HEVC_FIELD(sps, log2_diff_max_min_luma_coding_block_size);
    HEVC_FIELD(sps, log2_min_luma_transform_block_size_minus2);
    HEVC_FIELD(sps, log2_diff_max_min_luma_transform_block_size);
    HEVC_FIELD(sps, max_transform_hierarchy_depth_inter);
    HEVC_FIELD(sps, max_transform_hierarchy_depth_intra);
    HEVC_FIELD(sps, scaling_list_enabled_flag);
    HEVC_FIELD(sps, sps_infer_scaling_list_flag);
    HEVC_FIELD(sps, sps_scaling_list_ref_layer_id);
    // Without coded list data the lists in the record are not looked at, so values filled in by
    // default are not checked here.
    HEVC_FIELD(sps, sps_scaling_list_data_present_flag);
    if (sps.sps_scaling_list_data_present_flag)
        CompareScalingList(check, sps.scaling_list);
    HEVC_FIELD(sps, amp_enabled_flag);
    HEVC_FIELD(sps, sample_adaptive_offset_enabled_flag);
    HEVC_FIELD(sps, pcm_enabled_flag);
    HEVC_FIELD(sps, pcm_sample_bit_depth_luma_minus1);
    HEVC_FIELD(sps, pcm_sample_bit_depth_chroma_minus1);
    HEVC_FIELD(sps, log2_min_pcm_luma_coding_block_size_minus3);
    HEVC_FIELD(sps, log2_diff_max_min_pcm_luma_coding_block_size);
    HEVC_FIELD(sps, pcm_loop_filter_disabled_flag);
    HEVC_FIELD(sps, num_short_term_ref_pic_sets);
    // Sets are compared in coding order, both because their field names repeat and because a set
    // may be predicted from an earlier one. The index tells CompareRefPicSet which sets come
    // before it.
    for (size_t i = 0; i < sps.num_short_term_ref_pic_sets; ++i)
        CompareRefPicSet(check, sps, sps.st_ref_pic_set[i], i);
    HEVC_FIELD(sps, long_term_ref_pics_present_flag);
    HEVC_FIELD(sps, num_long_term_ref_pics_sps);
    check.Array("lt_ref_pic_poc_lsb_sps", sps.lt_ref_pic_poc_lsb_sps);
    check.Array("used_by_curr_pic_lt_sps_flag", sps.used_by_curr_pic_lt_sps_flag);
    HEVC_FIELD(sps, sps_temporal_mvp_enabled_flag);
    HEVC_FIELD(sps, strong_intra_smoothing_enabled_flag);
    HEVC_FIELD(sps, vui_parameters_present_flag);
    if (sps.vui_parameters_present_flag)
        CompareVUI(check, sps.vui, highest);
    // CompareSPSExtensions runs only behind this flag, so without it the extension members of the
    // record stay unchecked.
    HEVC_FIELD(sps, sps_extension_present_flag);
    if (sps.sps_extension_present_flag)
        CompareSPSExtensions(check, sps);
}

// The SPS is needed only at the end, where its profile tells whether a range extension was read.
void ComparePPS(UnitCheck& check, const HEVC_PPS& pps, const HEVC_SPS& sps)
{
    HEVC_FIELD(pps, pps_pic_parameter_set_id);
    HEVC_FIELD(pps, pps_seq_parameter_set_id);
    HEVC_FIELD(pps, dependent_slice_segments_enabled_flag);
    HEVC_FIELD(pps, output_flag_present_flag);
    HEVC_FIELD(pps, num_extra_slice_header_bits);
    HEVC_FIELD(pps, sign_data_hiding_enabled_flag);
    HEVC_FIELD(pps, cabac_init_present_flag);
    HEVC_FIELD(pps, num_ref_idx_l0_default_active_minus1);
    HEVC_FIELD(pps, num_ref_idx_l1_default_active_minus1);
    HEVC_FIELD(pps, init_qp_minus26);
    HEVC_FIELD(pps, constrained_intra_pred_flag);
    HEVC_FIELD(pps, transform_skip_enabled_flag);
    HEVC_FIELD(pps, cu_qp_delta_enabled_flag);
    HEVC_FIELD(pps, diff_cu_qp_delta_depth);
    HEVC_FIELD(pps, pps_cb_qp_offset);
    HEVC_FIELD(pps, pps_cr_qp_offset);
    HEVC_FIELD(pps, pps_slice_chroma_qp_offsets_present_flag);
    HEVC_FIELD(pps, weighted_pred_flag);
    HEVC_FIELD(pps, weighted_bipred_flag);
    HEVC_FIELD(pps, transquant_bypass_enabled_flag);
    HEVC_FIELD(pps, tiles_enabled_flag);
    HEVC_FIELD(pps, entropy_coding_sync_enabled_flag);
    HEVC_FIELD(pps, num_tile_columns_minus1);
    HEVC_FIELD(pps, num_tile_rows_minus1);
    HEVC_FIELD(pps, uniform_spacing_flag);
    // Array gets the whole container and no count, so the number of tile columns and rows does not
    // enter here.
    check.Array("column_width_minus1", pps.column_width_minus1);
    check.Array("row_height_minus1", pps.row_height_minus1);
    HEVC_FIELD(pps, loop_filter_across_tiles_enabled_flag);
    HEVC_FIELD(pps, pps_loop_filter_across_slices_enabled_flag);
    HEVC_FIELD(pps, deblocking_filter_control_present_flag);
    HEVC_FIELD(pps, deblocking_filter_override_enabled_flag);
    HEVC_FIELD(pps, pps_deblocking_filter_disabled_flag);
    HEVC_FIELD(pps, pps_beta_offset_div2);
    HEVC_FIELD(pps, pps_tc_offset_div2);
    // As in the SPS, the lists are compared only when the PPS codes its own.
    HEVC_FIELD(pps, pps_scaling_list_data_present_flag);
    if (pps.pps_scaling_list_data_present_flag)
        CompareScalingList(check, pps.scaling_list);
    HEVC_FIELD(pps, lists_modification_present_flag);
    HEVC_FIELD(pps, log2_parallel_merge_level_minus2);
    HEVC_FIELD(pps, slice_segment_header_extension_present_flag);
    HEVC_FIELD(pps, pps_extension_present_flag);
    if (pps.pps_extension_present_flag)
        ComparePPSExtensions(check, pps, sps);
}

} // namespace Ostrel::Test::HEVC
