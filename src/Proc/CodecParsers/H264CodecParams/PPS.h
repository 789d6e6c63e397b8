#pragma once

#include "Proc/CodecParsers/H264CodecParams/ScalingLists.h"
#include "Proc/CodecParsers/Nalu.h"

#include <vector>

namespace Ostrel::Proc::CodecParsers {

struct H264_PS;

/// num_ref_idx_active_minus1 + 1 of a field, ITU-T H.264 7.4.3.
constexpr size_t H264_MAX_REFERENCES = 32;

/// pic_parameter_set_rbsp(), 7.3.2.2. A field that the unit does not carry is 0 unless noted.
struct H264_PPS
{
    static constexpr uint32_t MAX_ID = 255;
    static constexpr size_t MAX_SLICE_GROUPS = 8;

    uint8_t pic_parameter_set_id = 0;
    uint8_t seq_parameter_set_id = 0;
    uint8_t entropy_coding_mode_flag = 0;
    uint8_t bottom_field_pic_order_in_frame_present_flag = 0;
    uint8_t num_slice_groups_minus1 = 0;
    uint8_t slice_group_map_type = 0;
    std::array<uint16_t, MAX_SLICE_GROUPS> run_length_minus1{};
    std::array<uint16_t, MAX_SLICE_GROUPS> top_left{};
    std::array<uint16_t, MAX_SLICE_GROUPS> bottom_right{};
    uint8_t slice_group_change_direction_flag = 0;
    uint16_t slice_group_change_rate_minus1 = 0;
    uint16_t pic_size_in_map_units_minus1 = 0;
    std::vector<uint32_t> slice_group_id;
    uint8_t num_ref_idx_l0_default_active_minus1 = 0;
    uint8_t num_ref_idx_l1_default_active_minus1 = 0;
    uint8_t weighted_pred_flag = 0;
    uint8_t weighted_bipred_idc = 0;
    int8_t pic_init_qp_minus26 = 0;
    int8_t pic_init_qs_minus26 = 0;
    int8_t chroma_qp_index_offset = 0;
    uint8_t deblocking_filter_control_present_flag = 0;
    uint8_t constrained_intra_pred_flag = 0;
    uint8_t redundant_pic_cnt_present_flag = 0;
    uint8_t transform_8x8_mode_flag = 0;
    uint8_t pic_scaling_matrix_present_flag = 0;
    uint16_t pic_scaling_list_present_flag = 0; ///< bit i is the flag of list i
    H264ScalingLists4x4 ScalingList4x4{};       ///< the SPS's without a matrix
    H264ScalingLists8x8 ScalingList8x8{};       ///< the SPS's without a matrix or the 8x8 transform
    int8_t second_chroma_qp_index_offset = 0;   ///< chroma_qp_index_offset when absent

    /// Resets the record first. The store must hold the unit's SPS.
    void Decode(Nalu unit, const H264_PS& store);

    /// True for the map types whose slice groups grow from picture to picture.
    bool HasChangingSliceGroups() const
    {
        return num_slice_groups_minus1 > 0 && slice_group_map_type >= 3 && slice_group_map_type <= 5;
    }
};

} // namespace Ostrel::Proc::CodecParsers
