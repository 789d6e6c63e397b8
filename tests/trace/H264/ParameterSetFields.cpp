#include "trace/H264/Fields.h"

#include <algorithm>
#include <numeric>

namespace Ostrel::Test::H264 {
namespace {

// The raster positions of a square in zig-zag order: diagonal by diagonal, the odd ones downwards.
std::vector<int> Zigzag(int side)
{
    std::vector<int> positions(static_cast<size_t>(side) * side);
    std::iota(positions.begin(), positions.end(), 0);
    std::ranges::sort(positions, {}, [side](int position) {
        const int row = position / side;
        const int diagonal = row + position % side;
        return std::pair(diagonal, diagonal % 2 ? row : -row);
    });
    return positions;
}

// FFmpeg traces only the steps. Each must lead from one entry of our list to the next.
void CompareScalingList(UnitCheck& check, std::span<const uint8_t> list)
{
    const std::vector<int> scan = Zigzag(list.size() == 16 ? 4 : 8);
    int previous = 8;
    bool repeats = false;
    for (size_t j = 0; j < list.size(); ++j)
    {
        const std::string name = At("delta_scale", j);
        if (!repeats && !check.Traced(name) && check.Unit().IsRefused())
            return;
        if (!repeats)
        {
            repeats = static_cast<uint8_t>(previous + check.Traced(name).value_or(0)) == 0;
            check.Field(name, static_cast<int8_t>((repeats ? 0 : list[scan[j]]) - previous));
        }
        if (repeats && j == 0)
            return; // asks for the default list, which FFmpeg does not trace
        if (repeats)
            check.Derived(At("scaling list entry", j), list[scan[j]], previous);
        previous = list[scan[j]];
    }
}

void CompareScalingMatrix(UnitCheck& check, std::string_view flagName, unsigned presentFlags,
                          const H264ScalingLists4x4& lists4x4, const H264ScalingLists8x8& lists8x8)
{
    const std::span<const uint8_t> inBitstreamOrder[] = {lists4x4[0], lists4x4[1], lists4x4[2], lists4x4[3],
                                                         lists4x4[4], lists4x4[5], lists8x8[0], lists8x8[3],
                                                         lists8x8[1], lists8x8[4], lists8x8[2], lists8x8[5]};
    for (size_t i = 0; i < std::size(inBitstreamOrder); ++i)
    {
        const bool present = presentFlags >> i & 1;
        check.Field(At(flagName, i), present, 0);
        if (present)
            CompareScalingList(check, inBitstreamOrder[i]);
    }
}

void CompareHRD(UnitCheck& check, const H264_HRD& hrd)
{
    H264_FIELD(hrd, cpb_cnt_minus1);
    H264_FIELD(hrd, bit_rate_scale);
    H264_FIELD(hrd, cpb_size_scale);
    for (size_t i = 0; i <= hrd.cpb_cnt_minus1; ++i)
    {
        check.Field(At("bit_rate_value_minus1", i), hrd.bit_rate_value_minus1[i]);
        check.Field(At("cpb_size_value_minus1", i), hrd.cpb_size_value_minus1[i]);
        check.Field(At("cbr_flag", i), hrd.cbr_flag[i]);
    }
    H264_FIELD(hrd, initial_cpb_removal_delay_length_minus1);
    H264_FIELD(hrd, cpb_removal_delay_length_minus1);
    H264_FIELD(hrd, dpb_output_delay_length_minus1);
    H264_FIELD(hrd, time_offset_length);
}

void CompareVUIHeader(UnitCheck& check, const VUIHeader& header)
{
    H264_FIELD(header, aspect_ratio_info_present_flag);
    H264_FIELD(header, aspect_ratio_idc);
    check.Field("sar_width", header.sar_width);
    check.Field("sar_height", header.sar_height);
    H264_FIELD(header, overscan_info_present_flag);
    H264_FIELD(header, overscan_appropriate_flag);
    H264_FIELD(header, video_signal_type_present_flag);
    H264_FIELD(header, video_format);
    H264_FIELD(header, video_full_range_flag);
    H264_FIELD(header, colour_description_present_flag);
    H264_FIELD(header, colour_primaries);
    H264_FIELD(header, transfer_characteristics);
    H264_FIELD(header, matrix_coefficients);
    H264_FIELD(header, chroma_loc_info_present_flag);
    H264_FIELD(header, chroma_sample_loc_type_top_field);
    H264_FIELD(header, chroma_sample_loc_type_bottom_field);
}

void CompareVUI(UnitCheck& check, const H264_VUI& vui)
{
    CompareVUIHeader(check, vui.header);

    if (check.Traced("timing_info_present_flag") == 1 && !check.Traced("num_units_in_tick"))
        return check.Except("H.264: a VUI that ends after its header is accepted");
    if (check.Traced("num_units_in_tick") == 0 || check.Traced("time_scale") == 0)
        check.Except("H.264: timing information with a zero counts as absent", {"timing_info_present_flag"});
    H264_FIELD(vui, timing_info_present_flag);
    H264_FIELD(vui, num_units_in_tick);
    H264_FIELD(vui, time_scale);
    H264_FIELD(vui, fixed_frame_rate_flag);
    H264_FIELD(vui, nal_hrd_parameters_present_flag);
    if (vui.nal_hrd_parameters_present_flag)
        CompareHRD(check, vui.nal_hrd);
    H264_FIELD(vui, vcl_hrd_parameters_present_flag);
    if (vui.vcl_hrd_parameters_present_flag)
        CompareHRD(check, vui.vcl_hrd);
    H264_FIELD(vui, low_delay_hrd_flag);
    H264_FIELD(vui, pic_struct_present_flag);
    H264_FIELD(vui, bitstream_restriction_flag);
    H264_FIELD(vui, motion_vectors_over_pic_boundaries_flag);
    H264_FIELD(vui, max_bytes_per_pic_denom);
    H264_FIELD(vui, max_bits_per_mb_denom);
    H264_FIELD(vui, log2_max_mv_length_horizontal);
    H264_FIELD(vui, log2_max_mv_length_vertical);
    H264_FIELD(vui, max_num_reorder_frames);
    H264_FIELD(vui, max_dec_frame_buffering);
}

void CompareSliceGroups(UnitCheck& check, const H264_PPS& pps)
{
    H264_FIELD(pps, num_slice_groups_minus1);
    H264_FIELD(pps, slice_group_map_type);
    for (size_t group = 0; group < H264_PPS::MAX_SLICE_GROUPS; ++group)
    {
        Field(check, At("run_length_minus1", group), pps.run_length_minus1[group]);
        Field(check, At("top_left", group), pps.top_left[group]);
        Field(check, At("bottom_right", group), pps.bottom_right[group]);
    }
    H264_FIELD(pps, slice_group_change_direction_flag);
    H264_FIELD(pps, slice_group_change_rate_minus1);
    H264_FIELD(pps, pic_size_in_map_units_minus1);
    check.Array("slice_group_id", pps.slice_group_id);
}

} // namespace

void CompareSPS(UnitCheck& check, const H264_SPS& sps)
{
    H264_FIELD(sps, profile_idc);
    H264_FIELD(sps, constraint_set0_flag);
    H264_FIELD(sps, constraint_set1_flag);
    H264_FIELD(sps, constraint_set2_flag);
    H264_FIELD(sps, constraint_set3_flag);
    H264_FIELD(sps, constraint_set4_flag);
    H264_FIELD(sps, constraint_set5_flag);
    check.Skip({"reserved_zero_2bits"});
    H264_FIELD(sps, level_idc);
    H264_FIELD(sps, seq_parameter_set_id);
    check.Field("chroma_format_idc", sps.chroma_format_idc, 1);
    H264_FIELD(sps, separate_colour_plane_flag);
    H264_FIELD(sps, bit_depth_luma_minus8);
    H264_FIELD(sps, bit_depth_chroma_minus8);
    H264_FIELD(sps, qpprime_y_zero_transform_bypass_flag);
    H264_FIELD(sps, seq_scaling_matrix_present_flag);
    CompareScalingMatrix(check, "seq_scaling_list_present_flag", sps.seq_scaling_list_present_flag, sps.ScalingList4x4,
                         sps.ScalingList8x8);
    H264_FIELD(sps, log2_max_frame_num_minus4);
    H264_FIELD(sps, pic_order_cnt_type);
    H264_FIELD(sps, log2_max_pic_order_cnt_lsb_minus4);
    H264_FIELD(sps, delta_pic_order_always_zero_flag);
    H264_FIELD(sps, offset_for_non_ref_pic);
    H264_FIELD(sps, offset_for_top_to_bottom_field);
    H264_FIELD(sps, num_ref_frames_in_pic_order_cnt_cycle);
    check.Array("offset_for_ref_frame", sps.offset_for_ref_frame);
    H264_FIELD(sps, max_num_ref_frames);
    check.Field("gaps_in_frame_num_allowed_flag", sps.gaps_in_frame_num_value_allowed_flag);
    H264_FIELD(sps, pic_width_in_mbs_minus1);
    H264_FIELD(sps, pic_height_in_map_units_minus1);
    H264_FIELD(sps, frame_mbs_only_flag);
    H264_FIELD(sps, mb_adaptive_frame_field_flag);
    H264_FIELD(sps, direct_8x8_inference_flag);
    H264_FIELD(sps, frame_cropping_flag);
    H264_FIELD(sps, frame_crop_left_offset);
    H264_FIELD(sps, frame_crop_right_offset);
    H264_FIELD(sps, frame_crop_top_offset);
    H264_FIELD(sps, frame_crop_bottom_offset);
    H264_FIELD(sps, vui_parameters_present_flag);
    if (sps.vui_parameters_present_flag)
        CompareVUI(check, sps.vui);
}

void ComparePPS(UnitCheck& check, const H264_PPS& pps, const H264_SPS& sps)
{
    H264_FIELD(pps, pic_parameter_set_id);
    H264_FIELD(pps, seq_parameter_set_id);
    H264_FIELD(pps, entropy_coding_mode_flag);
    H264_FIELD(pps, bottom_field_pic_order_in_frame_present_flag);
    CompareSliceGroups(check, pps);
    H264_FIELD(pps, num_ref_idx_l0_default_active_minus1);
    H264_FIELD(pps, num_ref_idx_l1_default_active_minus1);
    H264_FIELD(pps, weighted_pred_flag);
    H264_FIELD(pps, weighted_bipred_idc);
    H264_FIELD(pps, pic_init_qp_minus26);
    H264_FIELD(pps, pic_init_qs_minus26);
    H264_FIELD(pps, chroma_qp_index_offset);
    H264_FIELD(pps, deblocking_filter_control_present_flag);
    H264_FIELD(pps, constrained_intra_pred_flag);
    H264_FIELD(pps, redundant_pic_cnt_present_flag);

    if (check.Traced("transform_8x8_mode_flag") && !sps.AllowsPPSExtension())
        check.Except("H.264: the High profiles' end of a PPS is ignored in an older profile");
    H264_FIELD(pps, transform_8x8_mode_flag);
    H264_FIELD(pps, pic_scaling_matrix_present_flag);
    CompareScalingMatrix(check, "pic_scaling_list_present_flag", pps.pic_scaling_list_present_flag, pps.ScalingList4x4,
                         pps.ScalingList8x8);
    check.Field("second_chroma_qp_index_offset", pps.second_chroma_qp_index_offset, pps.chroma_qp_index_offset);
}

} // namespace Ostrel::Test::H264
