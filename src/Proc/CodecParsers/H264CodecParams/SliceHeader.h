#pragma once

#include "Proc/CodecParsers/H264CodecParams/NALUnit.h"
#include "Proc/CodecParsers/H264CodecParams/ParameterSets.h"

namespace Ostrel::Proc::CodecParsers {

/// One operation of ref_pic_list_modification(), ITU-T H.264 7.3.3.1.
struct H264RefPicListModification
{
    static constexpr uint8_t END = 3;

    uint8_t modification_of_pic_nums_idc = 0;
    uint32_t abs_diff_pic_num_minus1 = 0;
    uint8_t long_term_pic_num = 0;
};

/// The operations of one reference list, up to and including END.
using H264RefPicListModifications = std::array<H264RefPicListModification, H264_MAX_REFERENCES + 1>;

/// One reference list's share of pred_weight_table(), 7.3.3.2, by reference index. What the slice does
/// not carry is 0, not the weight that the standard infers.
struct H264PredWeightTable
{
    std::array<uint8_t, H264_MAX_REFERENCES> luma_weight_flag{};
    std::array<int8_t, H264_MAX_REFERENCES> luma_weight{};
    std::array<int8_t, H264_MAX_REFERENCES> luma_offset{};
    std::array<uint8_t, H264_MAX_REFERENCES> chroma_weight_flag{};
    std::array<std::array<int8_t, 2>, H264_MAX_REFERENCES> chroma_weight{}; ///< Cb, Cr
    std::array<std::array<int8_t, 2>, H264_MAX_REFERENCES> chroma_offset{};
};

/// One operation of dec_ref_pic_marking(), 7.3.3.3.
struct H264MemoryManagementOperation
{
    static constexpr uint32_t END = 0;

    uint32_t memory_management_control_operation = 0;
    uint32_t difference_of_pic_nums_minus1 = 0;
    uint8_t long_term_pic_num = 0;
    uint8_t long_term_frame_idx = 0;
    uint8_t max_long_term_frame_idx_plus1 = 0;
};

/// The NAL unit header and slice_header(), 7.3.3. A field that the unit does not carry is 0 unless noted.
struct H264SliceHeader
{
    uint8_t nal_ref_idc = 0;
    uint32_t nal_unit_type = 0;
    uint32_t first_mb_in_slice = 0;
    uint8_t slice_type = 0;
    uint8_t colour_plane_id = 0;
    uint16_t frame_num = 0;
    uint8_t field_pic_flag = 0;
    uint8_t bottom_field_flag = 0;
    uint16_t idr_pic_id = 0;
    uint16_t pic_order_cnt_lsb = 0;
    int32_t delta_pic_order_cnt_bottom = 0;
    std::array<int32_t, 2> delta_pic_order_cnt{};
    uint8_t redundant_pic_cnt = 0;
    uint8_t direct_spatial_mv_pred_flag = 0;
    uint8_t num_ref_idx_active_override_flag = 0;
    uint8_t num_ref_idx_l0_active_minus1 = 0; ///< the PPS's default in a predicted slice without the override
    uint8_t num_ref_idx_l1_active_minus1 = 0; ///< likewise
    uint8_t ref_pic_list_modification_flag_l0 = 0;
    uint8_t ref_pic_list_modification_flag_l1 = 0;
    H264RefPicListModifications ref_pic_list_modification_l0{};
    H264RefPicListModifications ref_pic_list_modification_l1{};
    uint8_t luma_log2_weight_denom = 0;   ///< a value above 7 is read as 0
    uint8_t chroma_log2_weight_denom = 0; ///< likewise
    H264PredWeightTable pred_weight_table_l0{};
    H264PredWeightTable pred_weight_table_l1{};
    uint8_t no_output_of_prior_pics_flag = 0;
    uint8_t long_term_reference_flag = 0;
    uint8_t adaptive_ref_pic_marking_mode_flag = 0;
    std::array<H264MemoryManagementOperation, 67> memory_management_control_operations{}; ///< with their END
    uint8_t cabac_init_idc = 0;
    int8_t slice_qp_delta = 0;
    uint8_t sp_for_switch_flag = 0;
    int8_t slice_qs_delta = 0;
    uint8_t disable_deblocking_filter_idc = 0;
    int8_t slice_alpha_c0_offset_div2 = 0;
    int8_t slice_beta_offset_div2 = 0;
    uint16_t slice_group_change_cycle = 0;
    std::shared_ptr<H264_SPS> sps;
    std::shared_ptr<H264_PPS> pps; ///< its id is the slice's pic_parameter_set_id

    /// Null for a unit that is no VCL unit.
    static std::shared_ptr<H264SliceHeader> Create(const H264_PS& store, Nalu unit);

    /// Resets the record first. Looks only at the first 60 bytes of an IDR or non-reference slice and
    /// the first 1000 of any other; a longer header raises "End of stream".
    void Decode(Nalu unit, const H264_PS& store);

    /// Reads from the first bit of a unit's RBSP into a fresh record, and stops where the header ends.
    void DecodeHeader(BitsReader& reader, const H264_PS& store);

    /// Begins a NAL unit and leaves it open for the slice data. Refuses the values that DecodeHeader does.
    void AppendHeader(H26xBitstreamBuilder& builder) const;

    H264SliceKind GetKind() const { return ToH264SliceKind(slice_type); }

protected:
    void RequireParameterSets() const;

private:
    bool IsIDR() const { return nal_unit_type == H264_NALU_IDR; }
    bool IsIntra() const { return GetKind() == H264_SLICE_I || GetKind() == H264_SLICE_SI; }
    bool IsBipredictive() const { return GetKind() == H264_SLICE_B; }
    bool HasBottomFieldOrder() const { return pps->bottom_field_pic_order_in_frame_present_flag && !field_pic_flag; }
    bool HasPredWeightTable() const;

    void DecodePictureIdentity(BitsReader& reader);
    void AppendPictureIdentity(H26xBitstreamBuilder& builder) const;
    void DecodeReferenceCounts(BitsReader& reader);
    void AppendReferenceCounts(H26xBitstreamBuilder& builder) const;
    void DecodeRefPicListModification(BitsReader& reader);
    void AppendRefPicListModification(H26xBitstreamBuilder& builder) const;
    void DecodePredWeightTable(BitsReader& reader);
    void AppendPredWeightTable(H26xBitstreamBuilder& builder) const;
    void DecodeRefPicMarking(BitsReader& reader);
    void AppendRefPicMarking(H26xBitstreamBuilder& builder) const;
    void DecodeQuantiserAndFilter(BitsReader& reader);
    void AppendQuantiserAndFilter(H26xBitstreamBuilder& builder) const;
};

} // namespace Ostrel::Proc::CodecParsers
