#include "trace/HEVC/Fields.h"

#include <algorithm>

namespace Ostrel::Test::HEVC {
namespace {

// Our header ends before the first of these fields. What stands before it has to be compared.
void SkipUnreadTail(UnitCheck& check)
{
    const std::string_view firstUnread[] = {
        "luma_log2_weight_denom",  "five_minus_max_num_merge_cand",         "slice_qp_delta",
        "num_entry_point_offsets", "slice_segment_header_extension_length", "alignment_bit_equal_to_one"};
    const auto& fields = check.Unit().fields;
    // Cuts the index off, so "x[1]" is skipped as "x". Without a bracket find gives npos and the
    // whole name stays.
    for (auto field = std::ranges::find_first_of(fields, firstUnread, {}, &TracedField::name); field != fields.end();
         ++field)
        check.Skip({std::string_view(field->name).substr(0, field->name.find('['))});
}

void CompareLongTermPictures(UnitCheck& check, const HEVCSliceHeader& header, const HEVC_SPS& sps)
{
    HEVC_FIELD(header, num_long_term_sps);
    HEVC_FIELD(header, num_long_term_pics);
    for (int i = 0; i < header.num_long_term_sps + header.num_long_term_pics; ++i)
    {
        // Pictures taken from the SPS come first and code only an index: lt_idx_sps[0] of 2
        // expects entry 2 of the SPS tables. The lookup also runs for explicitly coded pictures,
        // so their index must be valid too.
        const size_t index = header.lt_idx_sps[i];
        HEVC_ENTRY(header, lt_idx_sps, i);
        Field(check, At("poc_lsb_lt", i), header.poc_lsb_lt[i], sps.lt_ref_pic_poc_lsb_sps.at(index));
        Field(check, At("used_by_curr_pic_lt_flag", i), header.used_by_curr_pic_lt_flag[i],
              sps.used_by_curr_pic_lt_sps_flag.at(index));
        HEVC_ENTRY(header, delta_poc_msb_present_flag, i);
        HEVC_ENTRY(header, delta_poc_msb_cycle_lt, i);
    }
}

void CompareInterPrediction(UnitCheck& check, const HEVCSliceHeader& header, const HEVC_PPS& pps)
{
    HEVC_FIELD(header, num_ref_idx_active_override_flag);
    // Without an override the PPS default is expected. That includes the L1 count of a P slice,
    // which is never coded there.
    Field(check, "num_ref_idx_l0_active_minus1", header.num_ref_idx_l0_active_minus1,
          pps.num_ref_idx_l0_default_active_minus1);
    Field(check, "num_ref_idx_l1_active_minus1", header.num_ref_idx_l1_active_minus1,
          pps.num_ref_idx_l1_default_active_minus1);
    HEVC_FIELD(header, ref_pic_list_modification_flag_l0);
    check.Array("list_entry_l0", header.list_entry_l0);
    HEVC_FIELD(header, ref_pic_list_modification_flag_l1);
    check.Array("list_entry_l1", header.list_entry_l1);
    HEVC_FIELD(header, mvd_l1_zero_flag);
    HEVC_FIELD(header, cabac_init_flag);
    // When not coded, 1 is expected only if temporal motion vector prediction is on, otherwise 0.
    Field(check, "collocated_from_l0_flag", header.collocated_from_l0_flag, header.slice_temporal_mvp_enabled_flag);
    HEVC_FIELD(header, collocated_ref_idx);
}

} // namespace

void CompareSliceHeader(UnitCheck& check, const HEVCSliceHeader& header, const HEVC_PPS& pps, const HEVC_SPS& sps)
{
    // Comes before the early return, so that a dependent segment's tail is skipped as well.
    SkipUnreadTail(check);
    HEVC_FIELD(header, first_slice_segment_in_pic_flag);
    HEVC_FIELD(header, no_output_of_prior_pics_flag);
    HEVC_FIELD(header, slice_pic_parameter_set_id);
    HEVC_FIELD(header, dependent_slice_segment_flag);
    HEVC_FIELD(header, slice_segment_address);
    if (header.dependent_slice_segment_flag)
        return;

    check.Array("slice_reserved_flag", header.slice_reserved_flag);
    Field(check, "slice_type", header.GetSliceType());
    Field(check, "pic_output_flag", header.pic_output_flag, 1);
    HEVC_FIELD(header, colour_plane_id);
    HEVC_FIELD(header, slice_pic_order_cnt_lsb);
    HEVC_FIELD(header, short_term_ref_pic_set_sps_flag);
    HEVC_FIELD(header, short_term_ref_pic_set_idx);
    // A set coded in the header takes the index after the SPS's last: with 4 sets it is 4.
    if (!header.short_term_ref_pic_set_sps_flag)
        CompareRefPicSet(check, sps, header.st_ref_pic_set, sps.num_short_term_ref_pic_sets);
    CompareLongTermPictures(check, header, sps);
    HEVC_FIELD(header, slice_temporal_mvp_enabled_flag);
    HEVC_FIELD(header, slice_sao_luma_flag);
    HEVC_FIELD(header, slice_sao_chroma_flag);
    if (header.slice_type != HEVC_SLICE_I)
        CompareInterPrediction(check, header, pps);
}

} // namespace Ostrel::Test::HEVC
