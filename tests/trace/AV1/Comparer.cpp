/*
 * Checks decoded AV1 sequence headers against the trace, element by element. Other OBU types
 * return before anything is compared, so they stay out of the report. For a sequence header, each
 * comparison closes the traced field of that name, and the skips close those that are not
 * compared; a field still open afterwards is reported by the caller. The last argument of a
 * comparison is what our header must hold when the trace lacks the element, so absent syntax is
 * checked too.
 */
#include "trace/AV1/Comparer.h"

#include "Proc/CodecParsers/AV1CodecParser.h"

namespace Ostrel::Test {
namespace {

using namespace Proc::CodecParsers;

// Values that AV1 5.5 infers.
constexpr int SELECT = 2;
// Equal to SELECT in value but not in meaning: this is the code for a colour description that was
// not given, while SELECT leaves a choice to each frame.
constexpr int UNSPECIFIED = 2;

// Without an extension the two layer ids are not in the bitstream, and ours must then be 0.
void CompareOBUHeader(UnitCheck& check, const AV1OBUHeader& header)
{
    check.Field("obu_forbidden_bit", header.obu_forbidden_bit, 0);
    check.Field("obu_type", header.obu_type, 0);
    check.Field("obu_extension_flag", header.obu_extension_flag, 0);
    check.Field("obu_has_size_field", header.obu_has_size_field, 0);
    check.Field("temporal_id", header.temporal_id, 0);
    check.Field("spatial_id", header.spatial_id, 0);
    // These are not compared here. Left open, they would be reported as unaccounted for.
    check.Skip({"obu_reserved_1bit", "extension_header_reserved_3bits", "obu_size"});
}

// A reduced still picture header leaves out most of these elements, as does a stream without
// timing information. They are compared all the same, against the zero at the end of each call.
void CompareOperatingPoints(UnitCheck& check, const AV1SequenceHeader& header)
{
    check.Field("seq_profile", header.seq_profile, 0);
    check.Field("still_picture", header.still_picture, 0);
    check.Field("reduced_still_picture_header", header.reduced_still_picture_header, 0);
    check.Field("timing_info_present_flag", header.timing_info_present_flag, 0);
    check.Field("decoder_model_info_present_flag", header.decoder_model_info_present_flag, 0);
    check.Field("initial_display_delay_present_flag", header.initial_display_delay_present_flag, 0);
    check.Field("operating_points_cnt_minus_1", header.operating_points_cnt_minus_1, 0);
    check.Field("num_units_in_display_tick", header.num_units_in_display_tick, 0);
    check.Field("time_scale", header.time_scale, 0);
    check.Field("equal_picture_interval", header.equal_picture_interval, 0);
    check.Field("num_ticks_per_picture_minus_1", header.num_ticks_per_picture_minus_1, 0);
    check.Field("buffer_delay_length_minus_1", header.buffer_delay_length_minus_1, 0);
    check.Field("num_units_in_decoding_tick", header.num_units_in_decoding_tick, 0);
    check.Field("buffer_removal_time_length_minus_1", header.buffer_removal_time_length_minus_1, 0);
    check.Field("frame_presentation_time_length_minus_1", header.frame_presentation_time_length_minus_1, 0);
    // The count is stored minus 1, so the loop includes it: a value of 0 still compares one
    // operating point, under names such as "operating_point_idc[0]".
    for (size_t i = 0; i <= header.operating_points_cnt_minus_1; ++i)
    {
        check.Field(At("operating_point_idc", i), header.operating_point_idc[i], 0);
        check.Field(At("seq_level_idx", i), header.seq_level_idx[i], 0);
        check.Field(At("seq_tier", i), header.seq_tier[i], 0);
        check.Field(At("decoder_model_present_for_this_op", i), header.decoder_model_present_for_this_op[i], 0);
        check.Field(At("decoder_buffer_delay", i), header.decoder_buffer_delay[i], 0);
        check.Field(At("encoder_buffer_delay", i), header.encoder_buffer_delay[i], 0);
        check.Field(At("low_delay_mode_flag", i), header.low_delay_mode_flag[i], 0);
        check.Field(At("initial_display_delay_present_for_this_op", i),
                    header.initial_display_delay_present_for_this_op[i], 0);
        check.Field(At("initial_display_delay_minus_1", i), header.initial_display_delay_minus_1[i], 0);
    }
}

// Many of these elements depend on an earlier flag. Without enable_order_hint, for example,
// order_hint_bits_minus_1 is not traced and our header must hold 0, not a value left from
// elsewhere.
void CompareTools(UnitCheck& check, const AV1SequenceHeader& header)
{
    check.Field("frame_width_bits_minus_1", header.frame_width_bits_minus_1, 0);
    check.Field("frame_height_bits_minus_1", header.frame_height_bits_minus_1, 0);
    check.Field("max_frame_width_minus_1", header.max_frame_width_minus_1, 0);
    check.Field("max_frame_height_minus_1", header.max_frame_height_minus_1, 0);
    check.Field("frame_id_numbers_present_flag", header.frame_id_numbers_present_flag, 0);
    check.Field("delta_frame_id_length_minus_2", header.delta_frame_id_length_minus_2, 0);
    check.Field("additional_frame_id_length_minus_1", header.additional_frame_id_length_minus_1, 0);
    check.Field("use_128x128_superblock", header.use_128x128_superblock, 0);
    check.Field("enable_filter_intra", header.enable_filter_intra, 0);
    check.Field("enable_intra_edge_filter", header.enable_intra_edge_filter, 0);
    check.Field("enable_interintra_compound", header.enable_interintra_compound, 0);
    check.Field("enable_masked_compound", header.enable_masked_compound, 0);
    check.Field("enable_warped_motion", header.enable_warped_motion, 0);
    check.Field("enable_dual_filter", header.enable_dual_filter, 0);
    check.Field("enable_order_hint", header.enable_order_hint, 0);
    check.Field("enable_jnt_comp", header.enable_jnt_comp, 0);
    check.Field("enable_ref_frame_mvs", header.enable_ref_frame_mvs, 0);
    check.Field("seq_choose_screen_content_tools", header.seq_choose_screen_content_tools, 0);
    // When seq_choose_screen_content_tools is 1 the element is absent and our value must be 2.
    // When it is 0, the traced bit is compared instead.
    check.Field("seq_force_screen_content_tools", header.seq_force_screen_content_tools, SELECT);
    check.Field("seq_choose_integer_mv", header.seq_choose_integer_mv, 0);
    // Absent in two cases, both of which must give 2: the choice is left to the frames, or screen
    // content tools are forced off and the integer motion vector syntax is not read at all.
    check.Field("seq_force_integer_mv", header.seq_force_integer_mv, SELECT);
    check.Field("order_hint_bits_minus_1", header.order_hint_bits_minus_1, 0);
    check.Field("enable_superres", header.enable_superres, 0);
    check.Field("enable_cdef", header.enable_cdef, 0);
    check.Field("enable_restoration", header.enable_restoration, 0);
    check.Field("film_grain_params_present", header.film_grain_params_present, 0);
}

// The inferred values here depend on the profile and on other elements, so they are worked out
// before the comparisons that use them.
void CompareColorConfig(UnitCheck& check, const AV1SequenceHeader& header)
{
    check.Field("high_bitdepth", header.high_bitdepth, 0);
    check.Field("twelve_bit", header.twelve_bit, 0);
    check.Field("mono_chrome", header.mono_chrome, 0);
    check.Field("color_description_present_flag", header.color_description_present_flag, 0);
    // Without a colour description all three codes are absent, and each must be 2. Zero would be a
    // different statement, since matrix code 0 means identity.
    check.Field("color_primaries", header.color_primaries, UNSPECIFIED);
    check.Field("transfer_characteristics", header.transfer_characteristics, UNSPECIFIED);
    check.Field("matrix_coefficients", header.matrix_coefficients, UNSPECIFIED);

    // Only sRGB leaves its range out.
    const bool isSRGB = !check.Traced("color_range");
    // These matter only where the trace has no subsampling elements. Profile 0 gives 1 and 1,
    // profile 1 gives 0 and 0, and profile 2 below 12 bits gives 1 and 0. Monochrome gives 1 and 1
    // in whichever profile it occurs, and sRGB gives 0 and 0.
    const bool isSubsampled = header.mono_chrome || (!isSRGB && header.seq_profile != 1);
    // This closes the field, so the question above whether it was traced has to come first. An
    // absent range means full range, 1.
    check.Field("color_range", header.color_range, 1);
    check.Field("subsampling_x", header.subsampling_x, isSubsampled);
    check.Field("subsampling_y", header.subsampling_y, header.mono_chrome || (isSubsampled && header.seq_profile == 0));
    check.Field("chroma_sample_position", header.chroma_sample_position, 0);
    check.Field("separate_uv_delta_q", header.separate_uv_delta_q, 0);
}

class AV1Comparer final : public Comparer
{
public:
    void Compare(UnitCheck& check) override
    {
        // Returning before the first call on the check keeps the unit untouched, and so uncounted.
        if (check.Unit().type != OBU_SEQUENCE_HEADER)
            return;

        AV1SequenceHeader header;
        // A decoding error leaves this method, and the caller turns it into a disagreement unless
        // FFmpeg refused the unit too.
        header.Decode(check.Unit().bytes);
        CompareOBUHeader(check, DecodeOBUHeader(check.Unit().bytes));
        CompareOperatingPoints(check, header);
        CompareTools(check, header);
        CompareColorConfig(check, header);
        // Skipping by name closes every occurrence, so it doesn't matter how many zero bits pad
        // the last byte.
        check.Skip({"trailing_one_bit", "trailing_zero_bit"});
        // Reached only after a successful decode, so the tally tells how many headers were really
        // compared.
        check.Tally("AV1 sequence headers");
    }
};

} // namespace

std::unique_ptr<Comparer> CreateAV1Comparer()
{
    return std::make_unique<AV1Comparer>();
}

} // namespace Ostrel::Test
