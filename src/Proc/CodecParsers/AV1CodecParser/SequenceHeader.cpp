/*
 * Decodes an AV1 sequence header OBU into AV1SequenceHeader. The span form moves past the OBU
 * header and size field, then hands its reader to the main Decode, which runs the other steps in
 * bitstream order. Nothing marks where a field starts, so a step that reads one bit too many or
 * too few spoils all that follows. Later steps also rely on fields stored by earlier ones, such as
 * reduced_still_picture_header. The record is reset first, so a field that is not coded stays 0
 * unless a step infers another value.
 */
#include "Proc/CodecParsers/AV1CodecParser/SequenceHeader.h"

namespace Ostrel::Proc::CodecParsers {
namespace {

// The two SELECT values mean that each frame decides for itself; a coded bit can give only 0 or 1.
constexpr uint8_t SELECT_SCREEN_CONTENT_TOOLS = 2;
constexpr uint8_t SELECT_INTEGER_MV = 2;
// An index is (major - 2) * 4 + minor, here (3 - 2) * 4 + 3 = 7.
constexpr uint8_t LAST_LEVEL_WITHOUT_TIERS = 7; // level 3.3

constexpr uint8_t CP_BT_709 = 1;
constexpr uint8_t CP_UNSPECIFIED = 2;
constexpr uint8_t TC_UNSPECIFIED = 2;
constexpr uint8_t TC_SRGB = 13;
constexpr uint8_t MC_IDENTITY = 0;
constexpr uint8_t MC_UNSPECIFIED = 2;

} // namespace

void AV1SequenceHeader::Decode(OBUSpan obu)
{
    BitsReader reader(obu.data(), obu.size());
    AV1OBUHeader header;
    header.Decode(reader);
    if (header.obu_type != OBU_SEQUENCE_HEADER)
        Raise<BitstreamException>("AV1 OBU is not a sequence header");
    // The size is read just to move past it to the payload.
    if (header.obu_has_size_field)
        reader.GetLEB128();
    Decode(reader);
}

// sequence_header_obu(), AV1 5.5.1.
void AV1SequenceHeader::Decode(BitsReader& reader)
{
    *this = {};
    seq_profile = reader.GetBits<uint8_t>(3);
    if (seq_profile > AV1_MAX_PROFILE)
        Raise<BitstreamException>("Invalid AV1 profile");
    still_picture = reader.GetBit();
    reduced_still_picture_header = reader.GetBit();
    // The reduced form codes only a level. The count stays 0, which means one operating point, and
    // its tier stays 0.
    if (reduced_still_picture_header)
        seq_level_idx[0] = reader.GetBits<uint8_t>(5);
    else
        DecodeOperatingPoints(reader);

    DecodeFrameSizeAndIds(reader);

    use_128x128_superblock = reader.GetBit();
    enable_filter_intra = reader.GetBit();
    enable_intra_edge_filter = reader.GetBit();
    // These defaults must be set before DecodeInterTools, which replaces them only when a value is
    // coded. A reduced header keeps them.
    seq_force_screen_content_tools = SELECT_SCREEN_CONTENT_TOOLS;
    seq_force_integer_mv = SELECT_INTEGER_MV;
    if (!reduced_still_picture_header)
        DecodeInterTools(reader);
    enable_superres = reader.GetBit();
    enable_cdef = reader.GetBit();
    enable_restoration = reader.GetBit();

    DecodeColorConfig(reader, seq_profile);
    film_grain_params_present = reader.GetBit();
}

void AV1SequenceHeader::DecodeOperatingPoints(BitsReader& reader)
{
    timing_info_present_flag = reader.GetBit();
    if (timing_info_present_flag)
    {
        DecodeTimingInfo(reader);
        // This flag is coded only behind timing info; without that it stays 0 and no operating
        // point has a decoder model.
        decoder_model_info_present_flag = reader.GetBit();
        if (decoder_model_info_present_flag)
            DecodeDecoderModelInfo(reader);
    }
    initial_display_delay_present_flag = reader.GetBit();
    operating_points_cnt_minus_1 = reader.GetBits<uint8_t>(5);
    // The stored count is one less than the real one, hence the <=. Its five bits reach 31 at
    // most, which keeps i inside the 32-entry arrays.
    for (size_t i = 0; i <= operating_points_cnt_minus_1; ++i)
        DecodeOperatingPoint(reader, i);
}

void AV1SequenceHeader::DecodeOperatingPoint(BitsReader& reader, size_t i)
{
    operating_point_idc[i] = reader.GetBits<uint16_t>(12);
    seq_level_idx[i] = reader.GetBits<uint8_t>(5);
    // Index 8, level 4.0, is the first with a tier bit. Reading one for a lower level would shift
    // the fields behind it.
    if (seq_level_idx[i] > LAST_LEVEL_WITHOUT_TIERS)
        seq_tier[i] = reader.GetBit();

    if (decoder_model_info_present_flag)
        decoder_model_present_for_this_op[i] = reader.GetBit();
    // When the flag was not coded it is 0 from the reset, so this test needs no second look at
    // decoder_model_info_present_flag.
    if (decoder_model_present_for_this_op[i])
    {
        // The width comes from DecodeDecoderModelInfo, which must have run before: a stored 9
        // makes each delay 10 bits wide.
        decoder_buffer_delay[i] = reader.GetBits<uint32_t>(buffer_delay_length_minus_1 + 1);
        encoder_buffer_delay[i] = reader.GetBits<uint32_t>(buffer_delay_length_minus_1 + 1);
        low_delay_mode_flag[i] = reader.GetBit();
    }

    if (initial_display_delay_present_flag)
        initial_display_delay_present_for_this_op[i] = reader.GetBit();
    if (initial_display_delay_present_for_this_op[i])
        initial_display_delay_minus_1[i] = reader.GetBits<uint8_t>(4);
}

// timing_info(), AV1 5.5.3.
void AV1SequenceHeader::DecodeTimingInfo(BitsReader& reader)
{
    num_units_in_display_tick = reader.GetBits<uint32_t>(32);
    time_scale = reader.GetBits<uint32_t>(32);
    equal_picture_interval = reader.GetBit();
    if (equal_picture_interval)
        num_ticks_per_picture_minus_1 = reader.GetUVLC();
}

// decoder_model_info(), AV1 5.5.4.
void AV1SequenceHeader::DecodeDecoderModelInfo(BitsReader& reader)
{
    buffer_delay_length_minus_1 = reader.GetBits<uint8_t>(5);
    num_units_in_decoding_tick = reader.GetBits<uint32_t>(32);
    buffer_removal_time_length_minus_1 = reader.GetBits<uint8_t>(5);
    frame_presentation_time_length_minus_1 = reader.GetBits<uint8_t>(5);
}

void AV1SequenceHeader::DecodeFrameSizeAndIds(BitsReader& reader)
{
    frame_width_bits_minus_1 = reader.GetBits<uint8_t>(4);
    frame_height_bits_minus_1 = reader.GetBits<uint8_t>(4);
    // The widths run from 1 to 16 bits, so the results fit uint16_t. For 1920 pixels a stored
    // width of 10 means 11 bits, which hold 1919.
    max_frame_width_minus_1 = reader.GetBits<uint16_t>(frame_width_bits_minus_1 + 1);
    max_frame_height_minus_1 = reader.GetBits<uint16_t>(frame_height_bits_minus_1 + 1);

    // A reduced header has no such bit; the flag stays 0 and both lengths are skipped.
    if (!reduced_still_picture_header)
        frame_id_numbers_present_flag = reader.GetBit();
    if (frame_id_numbers_present_flag)
    {
        delta_frame_id_length_minus_2 = reader.GetBits<uint8_t>(4);
        additional_frame_id_length_minus_1 = reader.GetBits<uint8_t>(3);
    }
}

void AV1SequenceHeader::DecodeInterTools(BitsReader& reader)
{
    enable_interintra_compound = reader.GetBit();
    enable_masked_compound = reader.GetBit();
    enable_warped_motion = reader.GetBit();
    enable_dual_filter = reader.GetBit();
    enable_order_hint = reader.GetBit();
    // Both tools work on order hints, so their bits exist only when those are enabled.
    if (enable_order_hint)
    {
        enable_jnt_comp = reader.GetBit();
        enable_ref_frame_mvs = reader.GetBit();
    }

    seq_choose_screen_content_tools = reader.GetBit();
    if (!seq_choose_screen_content_tools)
        seq_force_screen_content_tools = reader.GetBit();
    // The default of 2 passes as well, so the motion vector choice is coded both when frames
    // decide and when the tools are forced on. When they are forced off, seq_force_integer_mv
    // keeps its 2.
    if (seq_force_screen_content_tools > 0)
    {
        seq_choose_integer_mv = reader.GetBit();
        if (!seq_choose_integer_mv)
            seq_force_integer_mv = reader.GetBit();
    }

    // This can't join the earlier enable_order_hint block, because the screen content bits lie
    // between them in the bitstream.
    if (enable_order_hint)
        order_hint_bits_minus_1 = reader.GetBits<uint8_t>(3);
}

// color_config(), AV1 5.5.2.
void AV1SequenceHeader::DecodeColorConfig(BitsReader& reader, uint8_t profile)
{
    high_bitdepth = reader.GetBit();
    // Only profile 2 allows 12 bits; elsewhere high_bitdepth means 10 and no further bit is coded.
    twelve_bit = profile == 2 && high_bitdepth ? reader.GetBit() : 0;
    // Profile 1 has no monochrome form, so the bit is absent there.
    mono_chrome = profile == 1 ? 0 : reader.GetBit();
    color_description_present_flag = reader.GetBit();
    color_primaries = color_description_present_flag ? reader.GetBits<uint8_t>(8) : CP_UNSPECIFIED;
    transfer_characteristics = color_description_present_flag ? reader.GetBits<uint8_t>(8) : TC_UNSPECIFIED;
    matrix_coefficients = color_description_present_flag ? reader.GetBits<uint8_t>(8) : MC_UNSPECIFIED;

    chroma_sample_position = 0;
    if (mono_chrome)
    {
        color_range = reader.GetBit();
        subsampling_x = subsampling_y = 1;
    }
    else if (color_primaries == CP_BT_709 && transfer_characteristics == TC_SRGB && matrix_coefficients == MC_IDENTITY)
    {
        // sRGB with the identity matrix is full-range 4:4:4 by definition, so neither range nor
        // subsampling is coded.
        color_range = 1;
        subsampling_x = subsampling_y = 0;
    }
    else
    {
        color_range = reader.GetBit();
        DecodeSubsampling(reader, profile);
    }
    separate_uv_delta_q = mono_chrome ? 0 : reader.GetBit();
}

void AV1SequenceHeader::DecodeSubsampling(BitsReader& reader, uint8_t profile)
{
    if (twelve_bit)
    {
        // At 12 bits the format is coded: 1 1 is 4:2:0, 1 0 is 4:2:2, and a lone 0 is 4:4:4.
        subsampling_x = reader.GetBit();
        subsampling_y = subsampling_x ? reader.GetBit() : 0;
    }
    else
    {
        // The profiles 0, 1 and 2 stand for 4:2:0, 4:4:4 and 4:2:2.
        subsampling_x = profile != 1;
        subsampling_y = profile == 0;
    }
    // The sample position is coded only for 4:2:0.
    if (subsampling_x && subsampling_y)
        chroma_sample_position = reader.GetBits<uint8_t>(2);
}

} // namespace Ostrel::Proc::CodecParsers
