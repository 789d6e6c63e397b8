/*
 * Holds the fields of a video parameter set as plain values, with a decoder that fills them and a
 * getter for the reorder depth. The members have no initializers, so a default-initialized record
 * holds indeterminate numbers until Decode resets it. The HRD entries are spread over a vector and
 * two fixed arrays that share one index.
 */
#pragma once

#include "Proc/CodecParsers/HEVCCodecParams/HRD.h"
#include "Proc/CodecParsers/HEVCCodecParams/ProfileTierLevel.h"
#include "Proc/CodecParsers/Nalu.h"

#include <vector>

namespace Ostrel::Proc::CodecParsers {

/// video_parameter_set_rbsp(), ITU-T H.265 7.3.2.1, without its extension.
struct HEVC_VPS
{
    static constexpr uint16_t MAX_LAYER_SETS = 1024;

    uint8_t vps_video_parameter_set_id;
    uint8_t vps_base_layer_internal_flag;
    uint8_t vps_base_layer_available_flag;
    uint8_t vps_max_layers_minus1;
    uint8_t vps_max_sub_layers_minus1;
    uint8_t vps_temporal_id_nesting_flag;
    HEVC_PTL profile_tier_level;
    uint8_t vps_sub_layer_ordering_info_present_flag; ///< when 0, each sub-layer has the highest one's values
    HEVCPerSubLayer<uint8_t> vps_max_dec_pic_buffering_minus1;
    HEVCPerSubLayer<uint8_t> vps_max_num_reorder_pics;
    HEVCPerSubLayer<uint32_t> vps_max_latency_increase_plus1;
    uint8_t vps_max_layer_id;
    uint16_t vps_num_layer_sets_minus1;
    // Indexed by layer set, then by layer id; ids above vps_max_layer_id stay 0.
    std::vector<std::array<uint8_t, HEVC_MAX_LAYERS>> layer_id_included_flag; ///< layer set 0 included
    uint8_t vps_timing_info_present_flag;
    uint32_t vps_num_units_in_tick;
    uint32_t vps_time_scale;
    uint8_t vps_poc_proportional_to_timing_flag;
    uint32_t vps_num_ticks_poc_diff_one_minus1;
    uint16_t vps_num_hrd_parameters;
    // Entry i belongs to hrd_parameters[i]; entries from vps_num_hrd_parameters on stay 0 after
    // Decode.
    std::array<uint16_t, MAX_LAYER_SETS> hrd_layer_set_idx;
    std::array<uint8_t, MAX_LAYER_SETS> cprms_present_flag; ///< 1 for the first hrd_parameters
    std::vector<HEVC_HRD> hrd_parameters;
    uint8_t vps_extension_flag;

    /// Resets the record first.
    void Decode(Nalu unit);

    /// Of the highest sub-layer.
    uint32_t GetMaxNumReorderPics() const;
};

} // namespace Ostrel::Proc::CodecParsers
