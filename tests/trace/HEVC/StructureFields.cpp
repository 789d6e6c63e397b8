// A unit may hold several sets of HRD parameters or of reference pictures, whose fields bear the same names.
// Those are taken only where they are due; whatever that leaves open is reported.

#include "trace/HEVC/Fields.h"

namespace Ostrel::Test::HEVC {
namespace {

// The trace calls a field "general_tier_flag" or "sub_layer_tier_flag[2]".
void CompareProfile(UnitCheck& check, const HEVCProfile& profile, const std::string& prefix, const std::string& suffix)
{
    const auto name = [&](const char* stem) { return prefix + stem + suffix; };
    // For a sub-layer this already ends in its index, and At appends the flag's own.
    const std::string compatible = name("profile_compatibility_flag");

    // Counting down leaves the lowest set flag: with flags 1 and 2 set, the result is 1. Flag 0 is
    // left out, since profile 0 is the value to be replaced.
    int firstCompatible = 0;
    for (int j = 31; j > 0; --j)
        if (check.Traced(At(compatible, j)) == 1)
            firstCompatible = j;
    // The traced 0 is matched with a literal 0, and our profile_idc with the compatible profile
    // instead. With no compatible flag set, or no profile traced, the plain comparison applies.
    // The exception is only counted, so the remaining fields are still compared.
    if (check.Traced(name("profile_idc")) == 0 && firstCompatible > 0)
    {
        check.Field(name("profile_idc"), 0);
        check.Derived(name("profile_idc"), profile.profile_idc, firstCompatible);
        check.CountException("HEVC: a profile_idc of 0 is replaced by a compatible profile");
    }
    else
        Field(check, name("profile_idc"), profile.profile_idc);

    for (size_t j = 0; j < profile.profile_compatibility_flag.size(); ++j)
    {
        // The record keeps the flags twice, as bytes and one by one, and both are checked. Flag 0
        // is the top bit of byte 0; flag 10 is in byte 1, shifted down by 5.
        if (const auto flag = check.Traced(At(compatible, j)))
            check.Derived("a compatibility byte's bit", profile.profile_compatibility_bytes[j / 8] >> (7 - j % 8) & 1,
                          *flag);
        Field(check, At(compatible, j), profile.profile_compatibility_flag[j]);
    }

// Builds the traced stem from the member's name, so the two must be spelled alike. It relies on
// the local name and profile.
#define PROFILE_FIELD(member) Field(check, name(#member), profile.member)
    PROFILE_FIELD(profile_space);
    PROFILE_FIELD(tier_flag);
    PROFILE_FIELD(progressive_source_flag);
    PROFILE_FIELD(interlaced_source_flag);
    PROFILE_FIELD(non_packed_constraint_flag);
    PROFILE_FIELD(frame_only_constraint_flag);
    PROFILE_FIELD(max_12bit_constraint_flag);
    PROFILE_FIELD(max_10bit_constraint_flag);
    PROFILE_FIELD(max_8bit_constraint_flag);
    PROFILE_FIELD(max_422chroma_constraint_flag);
    PROFILE_FIELD(max_420chroma_constraint_flag);
    PROFILE_FIELD(max_monochrome_constraint_flag);
    PROFILE_FIELD(intra_constraint_flag);
    PROFILE_FIELD(one_picture_only_constraint_flag);
    PROFILE_FIELD(lower_bit_rate_constraint_flag);
    PROFILE_FIELD(max_14bit_constraint_flag);
    PROFILE_FIELD(inbld_flag);
#undef PROFILE_FIELD
}

void CompareSubLayerHRD(UnitCheck& check, const HEVCSubLayerHRD& hrd, size_t cpb_cnt_minus1, bool hasSubPictures)
{
    // The count is stored minus one, so 0 still means one buffer.
    for (size_t i = 0; i <= cpb_cnt_minus1; ++i)
    {
        const HEVCSubLayerHRD::Buffer& buffer = hrd.buffers.at(i);
        Field(check, At("bit_rate_value_minus1", i), buffer.bit_rate_value_minus1);
        Field(check, At("cpb_size_value_minus1", i), buffer.cpb_size_value_minus1);
        // These names come again in other HRD sets of the unit. Asked for when not coded here,
        // they could be answered by a later set's fields.
        if (hasSubPictures)
        {
            Field(check, At("cpb_size_du_value_minus1", i), buffer.cpb_size_du_value_minus1);
            Field(check, At("bit_rate_du_value_minus1", i), buffer.bit_rate_du_value_minus1);
        }
        Field(check, At("cbr_flag", i), buffer.cbr_flag);
    }
}

void CompareCommonHRD(UnitCheck& check, const HEVC_HRD& hrd)
{
    HEVC_FIELD(hrd, nal_hrd_parameters_present_flag);
    HEVC_FIELD(hrd, vcl_hrd_parameters_present_flag);
    // With neither kind of HRD present, the common part ends after the two flags.
    if (!hrd.nal_hrd_parameters_present_flag && !hrd.vcl_hrd_parameters_present_flag)
        return;
    HEVC_FIELD(hrd, sub_pic_hrd_params_present_flag);
    if (hrd.sub_pic_hrd_params_present_flag)
    {
        HEVC_FIELD(hrd, tick_divisor_minus2);
        HEVC_FIELD(hrd, du_cpb_removal_delay_increment_length_minus1);
        HEVC_FIELD(hrd, sub_pic_cpb_params_in_pic_timing_sei_flag);
        HEVC_FIELD(hrd, dpb_output_delay_du_length_minus1);
        HEVC_FIELD(hrd, cpb_size_du_scale);
    }
    HEVC_FIELD(hrd, bit_rate_scale);
    HEVC_FIELD(hrd, cpb_size_scale);
    HEVC_FIELD(hrd, initial_cpb_removal_delay_length_minus1);
    HEVC_FIELD(hrd, au_cpb_removal_delay_length_minus1);
    HEVC_FIELD(hrd, dpb_output_delay_length_minus1);
}

} // namespace

void ComparePTL(UnitCheck& check, const HEVC_PTL& ptl, size_t maxNumSubLayersMinus1)
{
    CompareProfile(check, ptl.general_profile, "general_", "");
    HEVC_FIELD(ptl, general_level_idc);
    // The highest sub-layer is described by the general fields, so a bound of 2 compares
    // sub-layers 0 and 1 only.
    for (size_t i = 0; i < maxNumSubLayersMinus1; ++i)
    {
        HEVC_ENTRY(ptl, sub_layer_profile_present_flag, i);
        HEVC_ENTRY(ptl, sub_layer_level_present_flag, i);
        CompareProfile(check, ptl.sub_layers[i].profile, "sub_layer_", At("", i));
        Field(check, At("sub_layer_level_idc", i), ptl.sub_layers[i].sub_layer_level_idc);
    }
    // Which reserved runs occur depends on the profile, so all the names are passed over for both
    // prefixes.
    for (const std::string prefix : {"general_", "sub_layer_"})
        for (const char* size : {"bit", "7bits", "33bits", "34bits", "35bits", "43bits"})
            check.Skip({prefix + "reserved_zero_" + size});
    // Padding that fills the sub-layer flags up to a fixed length.
    check.Skip({"reserved_zero_2bits"});
}

void CompareHRD(UnitCheck& check, const HEVC_HRD& hrd, bool commonInfPresentFlag, size_t maxNumSubLayersMinus1)
{
    // Without a common part of its own, the record must still carry the NAL, VCL and sub-picture
    // flags, because the loop below depends on them.
    if (commonInfPresentFlag)
        CompareCommonHRD(check, hrd);
    for (size_t i = 0; i <= maxNumSubLayersMinus1; ++i)
    {
        HEVC_ENTRY(hrd, fixed_pic_rate_general_flag, i);
        // A rate fixed in general is also fixed within the sequence, and the second flag is then
        // not coded. The record must hold 1 for it, or the next test takes the wrong branch.
        if (!hrd.fixed_pic_rate_general_flag[i])
            HEVC_ENTRY(hrd, fixed_pic_rate_within_cvs_flag, i);
        if (hrd.fixed_pic_rate_within_cvs_flag[i])
            HEVC_ENTRY(hrd, elemental_duration_in_tc_minus1, i);
        else
            HEVC_ENTRY(hrd, low_delay_hrd_flag, i);
        if (!hrd.low_delay_hrd_flag[i])
            HEVC_ENTRY(hrd, cpb_cnt_minus1, i);
        // NAL buffers precede VCL buffers in the unit and bear the same names, so the two calls
        // must keep this order.
        if (hrd.nal_hrd_parameters_present_flag)
            CompareSubLayerHRD(check, hrd.nal_sub_layers[i], hrd.cpb_cnt_minus1[i],
                               hrd.sub_pic_hrd_params_present_flag);
        if (hrd.vcl_hrd_parameters_present_flag)
            CompareSubLayerHRD(check, hrd.vcl_sub_layers[i], hrd.cpb_cnt_minus1[i],
                               hrd.sub_pic_hrd_params_present_flag);
    }
}

void CompareScalingList(UnitCheck& check, const HEVCScalingList& list)
{
    for (size_t size = 0; size < HEVCScalingList::SIZE_COUNT; ++size)
    {
        // For 32x32, size 3, the syntax codes only matrices 0 and 3. The others are compared all
        // the same, as fields that were not traced.
        for (size_t matrix = 0; matrix < HEVCScalingList::MATRIX_COUNT; ++matrix)
        {
            Field(check, At("scaling_list_pred_mode_flag", size, matrix),
                  list.scaling_list_pred_mode_flag[size][matrix]);
            Field(check, At("scaling_list_pred_matrix_id_delta", size, matrix),
                  list.scaling_list_pred_matrix_id_delta[size][matrix]);
            // Only 16x16 and 32x32 have a DC coefficient, so both the trace and the record count
            // from size 2: size 3 is at index 1.
            if (size >= 2)
                Field(check, At("scaling_list_dc_coef_minus8", size - 2, matrix),
                      list.scaling_list_dc_coef_minus8[size - 2][matrix]);
            check.Array(At("scaling_list_delta_coeff", size, matrix), list.scaling_list_delta_coef[size][matrix]);
        }
    }
}

void CompareRefPicSet(UnitCheck& check, const HEVC_SPS& sps, const HEVCShortTermRefPicSet& set, size_t stRpsIdx)
{
    // The first set has nothing to be predicted from and codes no flag. Asking for it could find
    // the flag of the next set.
    if (stRpsIdx > 0)
        HEVC_FIELD(set, inter_ref_pic_set_prediction_flag);
    if (set.inter_ref_pic_set_prediction_flag)
    {
        HEVC_FIELD(set, delta_idx_minus1);
        HEVC_FIELD(set, delta_rps_sign);
        HEVC_FIELD(set, abs_delta_rps_minus1);
        // The reference set lies delta_idx_minus1 + 1 before this one: index 4 with a value of 1
        // gives set 2. The inclusive bound adds an entry for the reference picture itself, so 3
        // delta POCs make 4 entries.
        for (int i = 0; i <= sps.st_ref_pic_set.at(stRpsIdx - 1 - set.delta_idx_minus1).GetNumDeltaPocs(); ++i)
        {
            HEVC_ENTRY(set, used_by_curr_pic_flag, i);
            if (!set.used_by_curr_pic_flag[i])
                HEVC_ENTRY(set, use_delta_flag, i);
        }
        // A predicted set codes no picture counts. Going on would ask for names that may belong to
        // a later set.
        return;
    }

    HEVC_FIELD(set, num_negative_pics);
    HEVC_FIELD(set, num_positive_pics);
    for (size_t i = 0; i < set.num_negative_pics; ++i)
    {
        HEVC_ENTRY(set, delta_poc_s0_minus1, i);
        HEVC_ENTRY(set, used_by_curr_pic_s0_flag, i);
    }
    for (size_t i = 0; i < set.num_positive_pics; ++i)
    {
        HEVC_ENTRY(set, delta_poc_s1_minus1, i);
        HEVC_ENTRY(set, used_by_curr_pic_s1_flag, i);
    }
}

// All components share one size, and a size of 0 compares nothing. Each component must hold at
// least that many entries, as the index is not checked here.
void ComparePalette(UnitCheck& check, std::string_view name, const HEVCPalette& palette, size_t size)
{
    for (size_t comp = 0; comp < palette.size(); ++comp)
        for (size_t i = 0; i < size; ++i)
            Field(check, At(name, comp, i), palette[comp][i]);
}

} // namespace Ostrel::Test::HEVC
