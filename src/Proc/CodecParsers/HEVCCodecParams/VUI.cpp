/*
 * Reads the VUI of an HEVC SPS into a record and writes it back. Since a stream may lack the
 * display window flag, HEVC_VUI::Decode works by trial: it peeks for timing information, reads on,
 * and if the bits run short it restores both record and reader and reads again without a window.
 * Each optional block has a Decode and an Append that must keep the same field order, and the
 * flags stored in the record decide which blocks are written.
 */
#include "Proc/CodecParsers/HEVCCodecParams/VUI.h"

#include "Proc/CodecParsers/BitsReader.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"

#include <glog/logging.h>

namespace Ostrel::Proc::CodecParsers {
namespace {

// The fewest bits that can follow vui_timing_info_present_flag and bitstream_restriction_flag when set.
constexpr size_t MIN_TIMING_BITS = 66;
// Three flags and five Exp-Golomb codes of at least one bit each. The 66 above are two 32-bit
// fields and two flags.
constexpr size_t MIN_RESTRICTION_BITS = 8;

void WarnOfEarlyLayout()
{
    LOG(WARNING) << "Invalid default display window";
}

// A set flag and twenty zeros would begin a window offset of over a million samples. They are
// vui_timing_info_present_flag and the top of vui_num_units_in_tick.
bool TimingComesNext(const BitsReader& reader)
{
    constexpr size_t ZERO_COUNT = 20;
    constexpr size_t FLAG_COUNT = 2; // before and after the timing information
    // At least 68 bits must be left, which also covers the 21 that are peeked at. Those must be a
    // one and twenty zeros, so vui_num_units_in_tick has to be below 2^12 = 4096: 1001 is
    // recognised, 90000 is not. The reader doesn't move.
    return reader.BitsRemaining() >= MIN_TIMING_BITS + FLAG_COUNT &&
           reader.ShowBits<uint32_t>(1 + ZERO_COUNT) == 1U << ZERO_COUNT;
}

namespace DisplayWindow {

void Decode(BitsReader& reader, HEVC_VUI& vui)
{
    vui.default_display_window_flag = reader.GetBit();
    if (!vui.default_display_window_flag)
        return;
    vui.def_disp_win_left_offset = reader.GetUEGolomb();
    vui.def_disp_win_right_offset = reader.GetUEGolomb();
    vui.def_disp_win_top_offset = reader.GetUEGolomb();
    vui.def_disp_win_bottom_offset = reader.GetUEGolomb();
}

void Append(H26xBitstreamBuilder& builder, const HEVC_VUI& vui)
{
    builder.AppendBit(vui.default_display_window_flag);
    if (!vui.default_display_window_flag)
        return;
    builder.AppendUEGolomb(vui.def_disp_win_left_offset);
    builder.AppendUEGolomb(vui.def_disp_win_right_offset);
    builder.AppendUEGolomb(vui.def_disp_win_top_offset);
    builder.AppendUEGolomb(vui.def_disp_win_bottom_offset);
}

} // namespace DisplayWindow

namespace Timing {

// The true passed on says that the common HRD information is coded; the VUI has a single HRD and
// no flag for this. Append has to pass the same.
void Decode(BitsReader& reader, HEVC_VUI& vui, uint8_t maxNumSubLayersMinus1)
{
    vui.vui_num_units_in_tick = reader.GetBits<uint32_t>(32);
    vui.vui_time_scale = reader.GetBits<uint32_t>(32);
    vui.vui_poc_proportional_to_timing_flag = reader.GetBit();
    if (vui.vui_poc_proportional_to_timing_flag)
        vui.vui_num_ticks_poc_diff_one_minus1 = reader.GetUEGolomb();
    vui.vui_hrd_parameters_present_flag = reader.GetBit();
    if (vui.vui_hrd_parameters_present_flag)
        vui.hrd_parameters.Decode(reader, true, maxNumSubLayersMinus1);
}

void Append(H26xBitstreamBuilder& builder, const HEVC_VUI& vui, uint8_t maxNumSubLayersMinus1)
{
    builder.AppendU64(vui.vui_num_units_in_tick, 32);
    builder.AppendU64(vui.vui_time_scale, 32);
    builder.AppendBit(vui.vui_poc_proportional_to_timing_flag);
    if (vui.vui_poc_proportional_to_timing_flag)
        builder.AppendUEGolomb(vui.vui_num_ticks_poc_diff_one_minus1);
    builder.AppendBit(vui.vui_hrd_parameters_present_flag);
    if (vui.vui_hrd_parameters_present_flag)
        vui.hrd_parameters.Append(builder, true, maxNumSubLayersMinus1);
}

} // namespace Timing

namespace Restrictions {

void Decode(BitsReader& reader, HEVC_VUI& vui)
{
    vui.tiles_fixed_structure_flag = reader.GetBit();
    vui.motion_vectors_over_pic_boundaries_flag = reader.GetBit();
    vui.restricted_ref_pic_lists_flag = reader.GetBit();
    vui.min_spatial_segmentation_idc = reader.GetUEGolomb();
    vui.max_bytes_per_pic_denom = reader.GetUEGolomb();
    vui.max_bits_per_min_cu_denom = reader.GetUEGolomb();
    vui.log2_max_mv_length_horizontal = reader.GetUEGolomb();
    vui.log2_max_mv_length_vertical = reader.GetUEGolomb();
}

void Append(H26xBitstreamBuilder& builder, const HEVC_VUI& vui)
{
    builder.AppendBit(vui.tiles_fixed_structure_flag);
    builder.AppendBit(vui.motion_vectors_over_pic_boundaries_flag);
    builder.AppendBit(vui.restricted_ref_pic_lists_flag);
    builder.AppendUEGolomb(vui.min_spatial_segmentation_idc);
    builder.AppendUEGolomb(vui.max_bytes_per_pic_denom);
    builder.AppendUEGolomb(vui.max_bits_per_min_cu_denom);
    builder.AppendUEGolomb(vui.log2_max_mv_length_horizontal);
    builder.AppendUEGolomb(vui.log2_max_mv_length_vertical);
}

} // namespace Restrictions

// Last is for the reading that has no fallback: it skips the bit checks, so DecodeTail then
// returns true whenever it returns.
enum class Pass
{
    First,
    Last,
};

// Reads what follows the window. The first pass gives up, with false, as soon as too few bits are left
// for what a flag announces, or for the rest of the SPS.
bool DecodeTail(BitsReader& reader, HEVC_VUI& vui, uint8_t maxNumSubLayersMinus1, Pass pass)
{
    const auto lacks = [&](size_t bits) { return pass == Pass::First && reader.BitsRemaining() < bits; };

    vui.vui_timing_info_present_flag = reader.GetBit();
    if (vui.vui_timing_info_present_flag)
    {
        // Checked before the block is read, because a misplaced flag bit can announce timing
        // information that isn't there.
        if (lacks(MIN_TIMING_BITS))
            return false;
        Timing::Decode(reader, vui, maxNumSubLayersMinus1);
    }
    vui.bitstream_restriction_flag = reader.GetBit();
    if (vui.bitstream_restriction_flag)
    {
        if (lacks(MIN_RESTRICTION_BITS))
            return false;
        Restrictions::Decode(reader, vui);
    }
    // The SPS goes on after the VUI with at least its extension flag, so a first pass that has
    // used up every bit must have started from the wrong layout.
    return !lacks(1);
}

} // namespace

void HEVC_VUI::Decode(BitsReader& reader, uint8_t sps_max_sub_layers_minus1)
{
    header.Decode(reader);
    neutral_chroma_indication_flag = reader.GetBit();
    field_seq_flag = reader.GetBit();
    frame_field_info_present_flag = reader.GetBit();

    // Taken after the fields that both layouts share and before the first bit on which they
    // differ. Record and reader are restored together; otherwise values from the failed pass would
    // remain in fields that the second one doesn't read.
    const HEVC_VUI vuiBeforeWindow = *this;
    const BitsReader readerBeforeWindow = reader;
    if (TimingComesNext(reader))
    {
        WarnOfEarlyLayout();
        default_display_window_flag = 0;
    }
    else
    {
        DisplayWindow::Decode(reader, *this);
    }
    if (DecodeTail(reader, *this, sps_max_sub_layers_minus1, Pass::First))
        return;

    WarnOfEarlyLayout();
    *this = vuiBeforeWindow;
    reader = readerBeforeWindow;
    // Starts at the bit that the first pass took for default_display_window_flag and reads it as
    // vui_timing_info_present_flag. If the peek had already ruled out a window, the start is the
    // same as before and just the checks are gone. The result needs no look, as this pass can't
    // return false.
    DecodeTail(reader, *this, sps_max_sub_layers_minus1, Pass::Last);
}

// Fields behind a cleared flag are not written, so their values don't matter. The sub-layer count
// must be that of the SPS being written, since it sets how many sub-layers the HRD covers.
void HEVC_VUI::Append(H26xBitstreamBuilder& builder, uint8_t sps_max_sub_layers_minus1) const
{
    header.Append(builder);
    builder.AppendBit(neutral_chroma_indication_flag);
    builder.AppendBit(field_seq_flag);
    builder.AppendBit(frame_field_info_present_flag);
    DisplayWindow::Append(builder, *this);
    builder.AppendBit(vui_timing_info_present_flag);
    if (vui_timing_info_present_flag)
        Timing::Append(builder, *this, sps_max_sub_layers_minus1);
    builder.AppendBit(bitstream_restriction_flag);
    if (bitstream_restriction_flag)
        Restrictions::Append(builder, *this);
}

} // namespace Ostrel::Proc::CodecParsers
