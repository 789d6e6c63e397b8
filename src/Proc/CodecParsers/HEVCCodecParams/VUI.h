#pragma once

#include "Proc/CodecParsers/HEVCCodecParams/HRD.h"
#include "Proc/CodecParsers/VUIHeader.h"

namespace Ostrel::Proc::CodecParsers {

/// vui_parameters(), ITU-T H.265 E.2.1.
struct HEVC_VUI
{
    VUIHeader header;
    uint8_t neutral_chroma_indication_flag;
    uint8_t field_seq_flag;
    uint8_t frame_field_info_present_flag;
    uint8_t default_display_window_flag;
    uint16_t def_disp_win_left_offset;
    uint16_t def_disp_win_right_offset;
    uint16_t def_disp_win_top_offset;
    uint16_t def_disp_win_bottom_offset;
    uint8_t vui_timing_info_present_flag;
    uint32_t vui_num_units_in_tick;
    uint32_t vui_time_scale;
    uint8_t vui_poc_proportional_to_timing_flag;
    uint32_t vui_num_ticks_poc_diff_one_minus1;
    uint8_t vui_hrd_parameters_present_flag;
    HEVC_HRD hrd_parameters;
    uint8_t bitstream_restriction_flag;
    uint8_t tiles_fixed_structure_flag;
    uint8_t motion_vectors_over_pic_boundaries_flag;
    uint8_t restricted_ref_pic_lists_flag;
    uint16_t min_spatial_segmentation_idc;
    uint8_t max_bytes_per_pic_denom;
    uint8_t max_bits_per_min_cu_denom;
    uint8_t log2_max_mv_length_horizontal;
    uint8_t log2_max_mv_length_vertical;

    /// Also takes, with a warning, the layout of early encoders, which lacks default_display_window_flag.
    /// That layout is told by the bits left over, so the reader must end where the SPS ends.
    void Decode(BitsReader& reader, uint8_t sps_max_sub_layers_minus1);

    /// Always writes the standard's layout.
    void Append(H26xBitstreamBuilder& builder, uint8_t sps_max_sub_layers_minus1) const;
};

} // namespace Ostrel::Proc::CodecParsers
