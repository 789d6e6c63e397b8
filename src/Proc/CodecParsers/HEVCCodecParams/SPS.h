#pragma once

#include "Proc/CodecParsers/HEVCCodecParams/ProfileTierLevel.h"
#include "Proc/CodecParsers/HEVCCodecParams/RefPicSet.h"
#include "Proc/CodecParsers/HEVCCodecParams/ScalingList.h"
#include "Proc/CodecParsers/HEVCCodecParams/VUI.h"
#include "Proc/CodecParsers/Nalu.h"
#include "Proc/CodecParsers/PictureSize.h"

namespace Ostrel::Proc::CodecParsers {

struct HEVC_PS;

/// seq_parameter_set_rbsp(), ITU-T H.265 7.3.2.2, and its multi-layer form, F.7.3.2.2.1. That form leaves
/// the profile, the picture format and the buffering to the VPS extension, which is not read: they stay 0.
struct HEVC_SPS
{
    static constexpr uint8_t MAX_SHORT_TERM_REF_PIC_SETS = 64;
    static constexpr uint8_t MAX_LONG_TERM_REF_PICS = 32;

    uint8_t sps_video_parameter_set_id;
    uint8_t sps_max_sub_layers_minus1;
    uint8_t sps_ext_or_max_sub_layers_minus1; ///< above the base layer; 7 marks the multi-layer form
    uint8_t sps_temporal_id_nesting_flag;
    HEVC_PTL profile_tier_level;
    uint8_t sps_seq_parameter_set_id;
    uint8_t update_rep_format_flag;
    uint8_t sps_rep_format_idx;
    uint8_t chroma_format_idc;
    uint8_t separate_colour_plane_flag;
    uint16_t pic_width_in_luma_samples;
    uint16_t pic_height_in_luma_samples;
    uint8_t conformance_window_flag;
    uint16_t conf_win_left_offset;
    uint16_t conf_win_right_offset;
    uint16_t conf_win_top_offset;
    uint16_t conf_win_bottom_offset;
    uint8_t bit_depth_luma_minus8;
    uint8_t bit_depth_chroma_minus8;
    uint8_t log2_max_pic_order_cnt_lsb_minus4;
    uint8_t sps_sub_layer_ordering_info_present_flag; ///< when 0, each sub-layer has the highest one's values
    HEVCPerSubLayer<uint8_t> sps_max_dec_pic_buffering_minus1;
    HEVCPerSubLayer<uint8_t> sps_max_num_reorder_pics;
    HEVCPerSubLayer<uint32_t> sps_max_latency_increase_plus1;
    uint8_t log2_min_luma_coding_block_size_minus3;
    uint8_t log2_diff_max_min_luma_coding_block_size;
    uint8_t log2_min_luma_transform_block_size_minus2;
    uint8_t log2_diff_max_min_luma_transform_block_size;
    uint8_t max_transform_hierarchy_depth_inter;
    uint8_t max_transform_hierarchy_depth_intra;
    uint8_t scaling_list_enabled_flag;
    uint8_t sps_infer_scaling_list_flag;
    uint8_t sps_scaling_list_ref_layer_id;
    uint8_t sps_scaling_list_data_present_flag;
    HEVCScalingList scaling_list;
    uint8_t amp_enabled_flag;
    uint8_t sample_adaptive_offset_enabled_flag;
    uint8_t pcm_enabled_flag;
    uint8_t pcm_sample_bit_depth_luma_minus1;
    uint8_t pcm_sample_bit_depth_chroma_minus1;
    uint8_t log2_min_pcm_luma_coding_block_size_minus3;
    uint8_t log2_diff_max_min_pcm_luma_coding_block_size;
    uint8_t pcm_loop_filter_disabled_flag;
    uint8_t num_short_term_ref_pic_sets;
    std::array<HEVCShortTermRefPicSet, MAX_SHORT_TERM_REF_PIC_SETS> st_ref_pic_set;
    uint8_t long_term_ref_pics_present_flag;
    uint8_t num_long_term_ref_pics_sps;
    std::array<uint16_t, MAX_LONG_TERM_REF_PICS> lt_ref_pic_poc_lsb_sps;
    std::array<uint8_t, MAX_LONG_TERM_REF_PICS> used_by_curr_pic_lt_sps_flag;
    uint8_t sps_temporal_mvp_enabled_flag;
    uint8_t strong_intra_smoothing_enabled_flag;
    uint8_t vui_parameters_present_flag;
    HEVC_VUI vui;
    uint8_t sps_extension_present_flag;
    uint8_t sps_range_extension_flag;
    uint8_t sps_multilayer_extension_flag;
    uint8_t sps_3d_extension_flag;
    uint8_t sps_scc_extension_flag;
    uint8_t sps_extension_4bits;

    // sps_range_extension(), 7.3.2.2.2.
    uint8_t transform_skip_rotation_enabled_flag;
    uint8_t transform_skip_context_enabled_flag;
    uint8_t implicit_rdpcm_enabled_flag;
    uint8_t explicit_rdpcm_enabled_flag;
    uint8_t extended_precision_processing_flag;
    uint8_t intra_smoothing_disabled_flag;
    uint8_t high_precision_offsets_enabled_flag;
    uint8_t persistent_rice_adaptation_enabled_flag;
    uint8_t cabac_bypass_alignment_enabled_flag;

    // sps_scc_extension(), 7.3.2.2.3.
    uint8_t sps_curr_pic_ref_enabled_flag;
    uint8_t palette_mode_enabled_flag;
    uint8_t palette_max_size;
    uint8_t delta_palette_max_predictor_size;
    uint8_t sps_palette_predictor_initializers_present_flag;
    uint8_t sps_num_palette_predictor_initializers_minus1;
    HEVCPalette sps_palette_predictor_initializer;
    uint8_t motion_vector_resolution_control_idc;
    uint8_t intra_boundary_filtering_disabled_flag;

    /// Resets the record first. The store must hold the VPS. Refuses different luma and chroma depths,
    /// which the standard allows.
    void Decode(Nalu unit, const HEVC_PS& store);

    /// Writes a whole NAL unit, as an SPS of the base layer. Refuses the extensions whose content Decode
    /// does not keep: multi-layer, 3D and sps_extension_4bits.
    void Append(H26xBitstreamBuilder& builder) const;

    PictureSize GetPictureSize() const { return {pic_width_in_luma_samples, pic_height_in_luma_samples}; }

    /// The size within the conformance window; the coded size when the window would leave nothing.
    PictureSize GetCroppedPictureSize() const;

    Conf::ColorSpace GetColorSpace() const;

    /// Of the highest sub-layer.
    uint32_t GetMaxNumReorderPics() const;

    /// MultiLayerExtSpsFlag.
    bool IsMultiLayerForm() const { return sps_ext_or_max_sub_layers_minus1 == 7; }

    int GetCtbLog2SizeY() const
    {
        return log2_min_luma_coding_block_size_minus3 + 3 + log2_diff_max_min_luma_coding_block_size;
    }

    /// The width of the low bits of a picture order count, wherever they are coded.
    size_t GetPocLsbBits() const { return log2_max_pic_order_cnt_lsb_minus4 + 4; }
};

} // namespace Ostrel::Proc::CodecParsers
