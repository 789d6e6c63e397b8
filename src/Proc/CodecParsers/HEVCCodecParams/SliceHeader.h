#pragma once

#include "Proc/CodecParsers/HEVCCodecParams/RefPicSet.h"
#include "Proc/CodecParsers/Nalu.h"

#include <memory>

namespace Ostrel::Proc::CodecParsers {

struct HEVC_PS;

/// slice_segment_header(), ITU-T H.265 7.3.6.1, up to collocated_ref_idx. A dependent slice segment ends
/// at its address and takes over nothing from the segment before it.
struct HEVCSliceHeader
{
    uint8_t first_slice_segment_in_pic_flag;
    uint8_t no_output_of_prior_pics_flag;
    uint8_t slice_pic_parameter_set_id;
    uint8_t dependent_slice_segment_flag;
    uint16_t slice_segment_address;
    std::array<uint8_t, 8> slice_reserved_flag;
    uint8_t slice_type;      ///< an HEVCSliceType
    uint8_t pic_output_flag; ///< 1 when the PPS leaves it out
    uint8_t colour_plane_id;
    uint16_t slice_pic_order_cnt_lsb;
    uint8_t short_term_ref_pic_set_sps_flag;
    HEVCShortTermRefPicSet st_ref_pic_set; ///< the header's own, or a copy of the one it selects in the SPS
    uint8_t short_term_ref_pic_set_idx;
    uint8_t num_long_term_sps;
    uint8_t num_long_term_pics;
    HEVCPerReference<uint8_t> lt_idx_sps;
    HEVCPerReference<uint16_t> poc_lsb_lt;              ///< PocLsbLt: filled for entries from the SPS too
    HEVCPerReference<uint8_t> used_by_curr_pic_lt_flag; ///< UsedByCurrPicLt, likewise
    HEVCPerReference<uint8_t> delta_poc_msb_present_flag;
    HEVCPerReference<uint32_t> delta_poc_msb_cycle_lt;
    uint8_t slice_temporal_mvp_enabled_flag;
    uint8_t slice_sao_luma_flag;
    uint8_t slice_sao_chroma_flag;
    uint8_t num_ref_idx_active_override_flag;
    uint8_t num_ref_idx_l0_active_minus1; ///< in P and B slices, the PPS's default unless overridden
    uint8_t num_ref_idx_l1_active_minus1; ///< likewise
    uint8_t ref_pic_list_modification_flag_l0;
    HEVCPerReference<uint8_t> list_entry_l0;
    uint8_t ref_pic_list_modification_flag_l1;
    HEVCPerReference<uint8_t> list_entry_l1;
    uint8_t mvd_l1_zero_flag;
    uint8_t cabac_init_flag;
    uint8_t collocated_from_l0_flag; ///< 1 in a P slice with temporal motion vector prediction
    uint8_t collocated_ref_idx;

    /// Null when the unit is not of one of the HevcVclNalTypes.
    static std::shared_ptr<HEVCSliceHeader> Create(const HEVC_PS& store, Nalu unit);

    /// Resets the record first. The store must hold the PPS and its SPS. Only the first 1000 bytes of the
    /// unit are looked at.
    void Decode(Nalu unit, const HEVC_PS& store);

    uint8_t GetSliceType() const { return slice_type; }
};

} // namespace Ostrel::Proc::CodecParsers
