#include "trace/H264/Fields.h"

namespace Ostrel::Test::H264 {
namespace {

// The fields of these two lists have no subscripts in the trace, so each is taken only where it is due.
void CompareModifications(UnitCheck& check, const H264RefPicListModifications& list)
{
    for (const H264RefPicListModification& operation : list)
    {
        H264_FIELD(operation, modification_of_pic_nums_idc);
        if (operation.modification_of_pic_nums_idc == 3)
            return;
        if (operation.modification_of_pic_nums_idc == 2)
            H264_FIELD(operation, long_term_pic_num);
        else
            H264_FIELD(operation, abs_diff_pic_num_minus1);
    }
}

void CompareMarkingOperations(UnitCheck& check, const H264SliceHeader& header)
{
    for (const H264MemoryManagementOperation& entry : header.memory_management_control_operations)
    {
        const uint32_t operation = entry.memory_management_control_operation;
        H264_FIELD(entry, memory_management_control_operation);
        if (operation == 0)
            return;
        if (operation == 1 || operation == 3)
            H264_FIELD(entry, difference_of_pic_nums_minus1);
        if (operation == 2)
            H264_FIELD(entry, long_term_pic_num);
        if (operation == 3 || operation == 6)
            H264_FIELD(entry, long_term_frame_idx);
        if (operation == 4)
            H264_FIELD(entry, max_long_term_frame_idx_plus1);
    }
}

void CompareWeightDenominator(UnitCheck& check, std::string_view name, uint8_t ours)
{
    if (check.Traced(name) > 7 && ours == 0)
        check.Except("H.264: a weight denominator above 7 is read as 0", {name});
    else
        check.Field(name, ours, 0);
}

void CompareWeights(UnitCheck& check, const std::string& list, const H264PredWeightTable& table)
{
    for (size_t i = 0; check.Field(At("luma_weight_" + list + "_flag", i), table.luma_weight_flag.at(i)); ++i)
    {
        Field(check, At("luma_weight_" + list, i), table.luma_weight[i]);
        Field(check, At("luma_offset_" + list, i), table.luma_offset[i]);
        Field(check, At("chroma_weight_" + list + "_flag", i), table.chroma_weight_flag[i]);
        for (size_t j = 0; j < 2; ++j)
        {
            Field(check, At("chroma_weight_" + list, i, j), table.chroma_weight[i][j]);
            Field(check, At("chroma_offset_" + list, i, j), table.chroma_offset[i][j]);
        }
        if (i + 1 == H264_MAX_REFERENCES)
            return;
    }
}

void CompareReferenceLists(UnitCheck& check, const H264SliceHeader& header)
{
    const bool takesDefaults = check.Traced("num_ref_idx_active_override_flag") == 0;
    H264_FIELD(header, num_ref_idx_active_override_flag);
    check.Field("num_ref_idx_l0_active_minus1", header.num_ref_idx_l0_active_minus1,
                takesDefaults ? header.pps->num_ref_idx_l0_default_active_minus1 : 0);
    check.Field("num_ref_idx_l1_active_minus1", header.num_ref_idx_l1_active_minus1,
                takesDefaults ? header.pps->num_ref_idx_l1_default_active_minus1 : 0);

    H264_FIELD(header, ref_pic_list_modification_flag_l0);
    if (header.ref_pic_list_modification_flag_l0)
        CompareModifications(check, header.ref_pic_list_modification_l0);
    H264_FIELD(header, ref_pic_list_modification_flag_l1);
    if (header.ref_pic_list_modification_flag_l1)
        CompareModifications(check, header.ref_pic_list_modification_l1);

    CompareWeightDenominator(check, "luma_log2_weight_denom", header.luma_log2_weight_denom);
    CompareWeightDenominator(check, "chroma_log2_weight_denom", header.chroma_log2_weight_denom);
    CompareWeights(check, "l0", header.pred_weight_table_l0);
    CompareWeights(check, "l1", header.pred_weight_table_l1);
}

} // namespace

void CompareSliceHeader(UnitCheck& check, const H264SliceHeader& header)
{
    H264_FIELD(header, nal_ref_idc);
    H264_FIELD(header, nal_unit_type);
    H264_FIELD(header, first_mb_in_slice);
    H264_FIELD(header, slice_type);
    H264_FIELD(*header.pps, pic_parameter_set_id);
    H264_FIELD(header, colour_plane_id);
    H264_FIELD(header, frame_num);
    H264_FIELD(header, field_pic_flag);
    H264_FIELD(header, bottom_field_flag);
    H264_FIELD(header, idr_pic_id);
    H264_FIELD(header, pic_order_cnt_lsb);
    H264_FIELD(header, delta_pic_order_cnt_bottom);
    H264_FIELD(header, delta_pic_order_cnt[0]);
    H264_FIELD(header, delta_pic_order_cnt[1]);
    H264_FIELD(header, redundant_pic_cnt);
    H264_FIELD(header, direct_spatial_mv_pred_flag);
    CompareReferenceLists(check, header);
    H264_FIELD(header, no_output_of_prior_pics_flag);
    H264_FIELD(header, long_term_reference_flag);
    H264_FIELD(header, adaptive_ref_pic_marking_mode_flag);
    if (header.adaptive_ref_pic_marking_mode_flag)
        CompareMarkingOperations(check, header);
    H264_FIELD(header, cabac_init_idc);
    H264_FIELD(header, slice_qp_delta);
    H264_FIELD(header, sp_for_switch_flag);
    H264_FIELD(header, slice_qs_delta);
    H264_FIELD(header, disable_deblocking_filter_idc);
    H264_FIELD(header, slice_alpha_c0_offset_div2);
    H264_FIELD(header, slice_beta_offset_div2);
    H264_FIELD(header, slice_group_change_cycle);
    check.Skip({"cabac_alignment_one_bit"});
}

} // namespace Ostrel::Test::H264
