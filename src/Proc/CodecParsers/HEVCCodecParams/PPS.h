/*
 * Holds one picture parameter set of an H.265 stream as a flat record, with the syntax elements in
 * the order the standard codes them and the range and screen content extensions at the end. Decode
 * fills the record from a NAL unit, and the store it is given supplies the sequence parameter set
 * that this one refers to by id. Values keep their coded form, so a name that ends in minus1,
 * minus26, div2 or plus5 needs that step undone before use.
 */
#pragma once

#include "Proc/CodecParsers/HEVCCodecParams/Limits.h"
#include "Proc/CodecParsers/HEVCCodecParams/ScalingList.h"
#include "Proc/CodecParsers/Nalu.h"

namespace Ostrel::Proc::CodecParsers {

// A forward declaration is enough for the reference in Decode. Including ParameterSets.h here
// would close a circle, because that header includes this one.
struct HEVC_PS;

/// pic_parameter_set_rbsp(), ITU-T H.265 7.3.2.3.
struct HEVC_PPS
{
    // Sizes column_width_minus1. The standard codes no width for the last column, which takes what
    // is left of the picture.
    static constexpr uint8_t MAX_TILE_COLUMNS_MINUS1 = 20;
    static constexpr uint8_t MAX_TILE_ROWS_MINUS1 = 22;
    static constexpr uint8_t MAX_CHROMA_QP_OFFSETS = 6;

    uint8_t pps_pic_parameter_set_id;
    uint8_t pps_seq_parameter_set_id;
    uint8_t dependent_slice_segments_enabled_flag;
    uint8_t output_flag_present_flag;
    uint8_t num_extra_slice_header_bits;
    uint8_t sign_data_hiding_enabled_flag;
    uint8_t cabac_init_present_flag;
    uint8_t num_ref_idx_l0_default_active_minus1;
    uint8_t num_ref_idx_l1_default_active_minus1;
    // Signed offset from a QP of 26: a value of -4 starts slices at QP 22 before their own delta
    // is added.
    int8_t init_qp_minus26;
    uint8_t constrained_intra_pred_flag;
    uint8_t transform_skip_enabled_flag;
    uint8_t cu_qp_delta_enabled_flag;
    uint8_t diff_cu_qp_delta_depth;
    int8_t pps_cb_qp_offset;
    int8_t pps_cr_qp_offset;
    uint8_t pps_slice_chroma_qp_offsets_present_flag;
    uint8_t weighted_pred_flag;
    uint8_t weighted_bipred_flag;
    uint8_t transquant_bypass_enabled_flag;
    uint8_t tiles_enabled_flag;
    uint8_t entropy_coding_sync_enabled_flag;
    uint8_t num_tile_columns_minus1;
    uint8_t num_tile_rows_minus1;
    uint8_t uniform_spacing_flag;
    // Coded only for tiles without uniform spacing. Widths count coding tree blocks less one, so 9
    // means 10 blocks.
    std::array<uint16_t, MAX_TILE_COLUMNS_MINUS1> column_width_minus1;
    std::array<uint16_t, MAX_TILE_ROWS_MINUS1> row_height_minus1;
    uint8_t loop_filter_across_tiles_enabled_flag;
    uint8_t pps_loop_filter_across_slices_enabled_flag;
    uint8_t deblocking_filter_control_present_flag;
    uint8_t deblocking_filter_override_enabled_flag;
    uint8_t pps_deblocking_filter_disabled_flag;
    // Half of the real offset: a value of 3 stands for a beta offset of 6.
    int8_t pps_beta_offset_div2;
    int8_t pps_tc_offset_div2;
    uint8_t pps_scaling_list_data_present_flag;
    HEVCScalingList scaling_list;
    uint8_t lists_modification_present_flag;
    uint8_t log2_parallel_merge_level_minus2;
    uint8_t slice_segment_header_extension_present_flag;
    uint8_t pps_extension_present_flag;
    uint8_t pps_range_extension_flag;
    uint8_t pps_multilayer_extension_flag;
    uint8_t pps_3d_extension_flag;
    uint8_t pps_scc_extension_flag;
    uint8_t pps_extension_4bits;

    // pps_range_extension(), 7.3.2.3.2. Not read under a profile that precedes the range extensions.
    uint8_t log2_max_transform_skip_block_size_minus2;
    uint8_t cross_component_prediction_enabled_flag;
    uint8_t chroma_qp_offset_list_enabled_flag;
    uint8_t diff_cu_chroma_qp_offset_depth;
    // One less than the number of list entries in use, so 5 fills the six places of
    // cb_qp_offset_list and cr_qp_offset_list.
    uint8_t chroma_qp_offset_list_len_minus1;
    std::array<int8_t, MAX_CHROMA_QP_OFFSETS> cb_qp_offset_list;
    std::array<int8_t, MAX_CHROMA_QP_OFFSETS> cr_qp_offset_list;
    uint8_t log2_sao_offset_scale_luma;
    uint8_t log2_sao_offset_scale_chroma;

    // pps_scc_extension(), 7.3.2.3.3.
    uint8_t pps_curr_pic_ref_enabled_flag;
    uint8_t residual_adaptive_colour_transform_enabled_flag;
    uint8_t pps_slice_act_qp_offsets_present_flag;
    int8_t pps_act_y_qp_offset_plus5;
    int8_t pps_act_cb_qp_offset_plus5;
    int8_t pps_act_cr_qp_offset_plus3;
    uint8_t pps_palette_predictor_initializers_present_flag;
    uint8_t pps_num_palette_predictor_initializers;
    uint8_t monochrome_palette_flag;
    uint8_t luma_bit_depth_entry_minus8;
    uint8_t chroma_bit_depth_entry_minus8;
    HEVCPalette pps_palette_predictor_initializer;

    /// Resets the record first. The store must hold the SPS. Stops at a multi-layer extension, and refuses
    /// a 3D extension.
    void Decode(Nalu unit, const HEVC_PS& store);
};

} // namespace Ostrel::Proc::CodecParsers
