/*
 * Plain records for the VUI of an H.264 SPS and the HRD parameters nested in it. H264_VUI holds
 * one H264_HRD for the NAL and one for the VCL, and their present flags decide whether Append
 * writes them. Decode fills the fields in stream order, and Append writes from the same fields.
 */
#pragma once

#include "Proc/CodecParsers/VUIHeader.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Ostrel::Proc::CodecParsers {

class BitsReader;
class H26xBitstreamBuilder;

/// hrd_parameters(), ITU-T H.264 E.1.2.
struct H264_HRD
{
    static constexpr size_t MAX_CPB_COUNT = 32;

    // Entries 0 to this value of the three arrays are in use.
    uint8_t cpb_cnt_minus1 = 0;
    uint8_t bit_rate_scale = 0;
    uint8_t cpb_size_scale = 0;
    // The rate is (value + 1) << (6 + bit_rate_scale) bits per second: 999 with scale 0 gives
    // 64000.
    std::array<uint32_t, MAX_CPB_COUNT> bit_rate_value_minus1{};
    std::array<uint32_t, MAX_CPB_COUNT> cpb_size_value_minus1{};
    std::array<uint8_t, MAX_CPB_COUNT> cbr_flag{};
    uint8_t initial_cpb_removal_delay_length_minus1 = 0;
    uint8_t cpb_removal_delay_length_minus1 = 0;
    uint8_t dpb_output_delay_length_minus1 = 0;
    uint8_t time_offset_length = 0;

    void Decode(BitsReader& reader);
    void Append(H26xBitstreamBuilder& builder) const;
};

/// vui_parameters(), E.1.1.
struct H264_VUI
{
    VUIHeader header{};
    uint8_t timing_info_present_flag = 0; ///< cleared when either of the next two values is 0
    // In H.264 a frame lasts two ticks, so 1 with a time_scale of 50 means 25 frames per second.
    uint32_t num_units_in_tick = 0;
    uint32_t time_scale = 0;
    uint8_t fixed_frame_rate_flag = 0;
    uint8_t nal_hrd_parameters_present_flag = 0;
    H264_HRD nal_hrd{};
    uint8_t vcl_hrd_parameters_present_flag = 0;
    H264_HRD vcl_hrd{};
    uint8_t low_delay_hrd_flag = 0;
    uint8_t pic_struct_present_flag = 0;
    uint8_t bitstream_restriction_flag = 0;
    uint8_t motion_vectors_over_pic_boundaries_flag = 0;
    uint8_t max_bytes_per_pic_denom = 0;
    uint8_t max_bits_per_mb_denom = 0;
    uint8_t log2_max_mv_length_horizontal = 0;
    uint8_t log2_max_mv_length_vertical = 0;
    uint8_t max_num_reorder_frames = 0;
    uint8_t max_dec_frame_buffering = 0;

    /// Accepts a VUI that ends after its header or after pic_struct_present_flag.
    void Decode(BitsReader& reader);

    /// Always writes the whole structure.
    void Append(H26xBitstreamBuilder& builder) const;
};

} // namespace Ostrel::Proc::CodecParsers
