/*
 * Holds the fields of an AV1 sequence header and declares the steps that decode them. The two
 * Decode overloads are the entry points that reset the record; the other public steps read from
 * wherever the reader stands and leave unrelated fields alone. In the per-operating-point arrays
 * only the first operating_points_cnt_minus_1 + 1 entries describe the stream.
 */
#pragma once

#include "Proc/CodecParsers/AV1CodecParser/OBU.h"

#include <array>

namespace Ostrel::Proc::CodecParsers {

constexpr uint8_t AV1_MAX_PROFILE = 2;

/// sequence_header_obu(), AV1 5.5. An element that is not coded holds the value that the standard infers.
struct AV1SequenceHeader
{
    // A five-bit count less one allows up to 32 operating points.
    template <class T>
    using PerOperatingPoint = std::array<T, 32>;

    uint8_t seq_profile = 0;
    uint8_t still_picture = 0;
    uint8_t reduced_still_picture_header = 0;
    uint8_t timing_info_present_flag = 0;
    uint8_t decoder_model_info_present_flag = 0;
    uint8_t initial_display_delay_present_flag = 0;
    uint8_t operating_points_cnt_minus_1 = 0;

    // A display tick lasts num_units_in_display_tick / time_scale seconds: 1001 and 30000 give
    // about 33.4 ms.
    uint32_t num_units_in_display_tick = 0;
    uint32_t time_scale = 0;
    uint8_t equal_picture_interval = 0;
    uint32_t num_ticks_per_picture_minus_1 = 0;

    // One less than the bit width of each decoder and encoder buffer delay below.
    uint8_t buffer_delay_length_minus_1 = 0;
    uint32_t num_units_in_decoding_tick = 0;
    uint8_t buffer_removal_time_length_minus_1 = 0;
    uint8_t frame_presentation_time_length_minus_1 = 0;

    PerOperatingPoint<uint16_t> operating_point_idc{};
    // The level is 2 + (index >> 2) with the minor number index & 3, so 8 is level 4.0.
    PerOperatingPoint<uint8_t> seq_level_idx{};
    PerOperatingPoint<uint8_t> seq_tier{};
    PerOperatingPoint<uint8_t> decoder_model_present_for_this_op{};
    PerOperatingPoint<uint32_t> decoder_buffer_delay{};
    PerOperatingPoint<uint32_t> encoder_buffer_delay{};
    PerOperatingPoint<uint8_t> low_delay_mode_flag{};
    PerOperatingPoint<uint8_t> initial_display_delay_present_for_this_op{};
    PerOperatingPoint<uint8_t> initial_display_delay_minus_1{};

    uint8_t frame_width_bits_minus_1 = 0;
    uint8_t frame_height_bits_minus_1 = 0;
    uint16_t max_frame_width_minus_1 = 0;
    uint16_t max_frame_height_minus_1 = 0;
    uint8_t frame_id_numbers_present_flag = 0;
    // Frame id differences have this many bits plus 2, and the ids themselves
    // additional_frame_id_length_minus_1 + 1 more. Stored values of 12 and 0 give 14 and 15 bits.
    uint8_t delta_frame_id_length_minus_2 = 0;
    uint8_t additional_frame_id_length_minus_1 = 0;

    uint8_t use_128x128_superblock = 0;
    uint8_t enable_filter_intra = 0;
    uint8_t enable_intra_edge_filter = 0;
    uint8_t enable_interintra_compound = 0;
    uint8_t enable_masked_compound = 0;
    uint8_t enable_warped_motion = 0;
    uint8_t enable_dual_filter = 0;
    uint8_t enable_order_hint = 0;
    uint8_t enable_jnt_comp = 0;
    uint8_t enable_ref_frame_mvs = 0;
    uint8_t seq_choose_screen_content_tools = 0;
    // 0 is off, 1 is on, and 2 leaves it to each frame; seq_force_integer_mv uses the same scale.
    uint8_t seq_force_screen_content_tools = 0;
    uint8_t seq_choose_integer_mv = 0;
    uint8_t seq_force_integer_mv = 0;
    // A 0 here means one bit if enable_order_hint is set and no order hints if it is not, so test
    // that flag first.
    uint8_t order_hint_bits_minus_1 = 0;
    uint8_t enable_superres = 0;
    uint8_t enable_cdef = 0;
    uint8_t enable_restoration = 0;

    uint8_t high_bitdepth = 0;
    // The depth is 8 bits, 10 with high_bitdepth alone and 12 with both flags.
    uint8_t twelve_bit = 0;
    uint8_t mono_chrome = 0;
    uint8_t color_description_present_flag = 0;
    uint8_t color_primaries = 0;
    uint8_t transfer_characteristics = 0;
    uint8_t matrix_coefficients = 0;
    uint8_t color_range = 0;
    uint8_t subsampling_x = 0;
    uint8_t subsampling_y = 0;
    uint8_t chroma_sample_position = 0;
    uint8_t separate_uv_delta_q = 0;

    uint8_t film_grain_params_present = 0;

    /// Resets the record and reads a whole OBU, which must be a sequence header.
    void Decode(OBUSpan obu);

    /// Resets the record and reads the OBU's payload, up to its trailing bits.
    void Decode(BitsReader& reader);

    void DecodeTimingInfo(BitsReader& reader);
    void DecodeDecoderModelInfo(BitsReader& reader);
    // Goes by the profile argument, not by seq_profile, and needs no field decoded earlier.
    void DecodeColorConfig(BitsReader& reader, uint8_t profile);

private:
    void DecodeOperatingPoints(BitsReader& reader);
    void DecodeOperatingPoint(BitsReader& reader, size_t i);
    void DecodeFrameSizeAndIds(BitsReader& reader);
    void DecodeInterTools(BitsReader& reader);
    // Needs twelve_bit to be set already, and reads bits only for 12-bit or 4:2:0 streams.
    void DecodeSubsampling(BitsReader& reader, uint8_t profile);
};

} // namespace Ostrel::Proc::CodecParsers
