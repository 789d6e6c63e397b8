/*
 * Reads and writes the VUI of an H.264 SPS with its HRD parameters. H264_VUI handles the shared
 * header first, then timing, up to two HRD blocks through H264_HRD, and the bitstream
 * restrictions; each of these optional groups hangs on a flag sent in front of it. Decode accepts
 * streams that stop early, whereas Append writes the complete syntax, so a shortened VUI comes
 * back longer. Neither Decode resets its record, so fields that are not read keep their old values
 * unless the record is fresh.
 */
#include "Proc/CodecParsers/H264CodecParams/VUI.h"

#include "Proc/CodecParsers/CheckedWrites.h"
#include "Proc/CodecParsers/H264CodecParams/Levels.h"

namespace Ostrel::Proc::CodecParsers {

void H264_HRD::Decode(BitsReader& reader)
{
    // The bound keeps the loop inside the arrays: a value of 31 makes it run 32 times, 0 once.
    cpb_cnt_minus1 = ReadUE(reader, Below(MAX_CPB_COUNT), "cpb_cnt_minus1 out of range");
    bit_rate_scale = reader.GetBits<uint8_t>(4);
    cpb_size_scale = reader.GetBits<uint8_t>(4);
    for (size_t i = 0; i <= cpb_cnt_minus1; ++i)
    {
        bit_rate_value_minus1[i] = reader.GetUEGolomb();
        cpb_size_value_minus1[i] = reader.GetUEGolomb();
        cbr_flag[i] = reader.GetBit();
    }
    // The three minus1 fields are bit widths less one, for 1 to 32 bits, of values sent in SEI
    // messages; time_offset_length is a plain width, and 0 means no offset.
    initial_cpb_removal_delay_length_minus1 = reader.GetBits<uint8_t>(5);
    cpb_removal_delay_length_minus1 = reader.GetBits<uint8_t>(5);
    dpb_output_delay_length_minus1 = reader.GetBits<uint8_t>(5);
    time_offset_length = reader.GetBits<uint8_t>(5);
}

void H264_HRD::Append(H26xBitstreamBuilder& builder) const
{
    WriteUE(builder, cpb_cnt_minus1, Below(MAX_CPB_COUNT), "cpb_cnt_minus1 out of range");
    builder.AppendU64(bit_rate_scale, 4);
    builder.AppendU64(cpb_size_scale, 4);
    for (size_t i = 0; i <= cpb_cnt_minus1; ++i)
    {
        builder.AppendUEGolomb(bit_rate_value_minus1[i]);
        builder.AppendUEGolomb(cpb_size_value_minus1[i]);
        builder.AppendBit(cbr_flag[i]);
    }
    builder.AppendU64(initial_cpb_removal_delay_length_minus1, 5);
    builder.AppendU64(cpb_removal_delay_length_minus1, 5);
    builder.AppendU64(dpb_output_delay_length_minus1, 5);
    builder.AppendU64(time_offset_length, 5);
}

void H264_VUI::Decode(BitsReader& reader)
{
    header.Decode(reader);

    // Some encoders end the SPS here: what looks like timing_info_present_flag is the stop bit. Zeros
    // that pad a byte stream may follow it.
    if (reader.ShowBits1() && reader.BitsRemainingBeforePadding() < 10)
        return;

    // When set, at least 65 more bits must follow (32 + 32 + 1), which is why fewer than 10 left
    // can be told from real timing information above.
    timing_info_present_flag = reader.GetBit();
    if (timing_info_present_flag)
    {
        num_units_in_tick = reader.GetBits<uint32_t>(32);
        time_scale = reader.GetBits<uint32_t>(32);
        fixed_frame_rate_flag = reader.GetBit();
        // A zero in either value gives no usable frame rate. Clearing the flag makes Append leave
        // out the group, though the values read stay in the record.
        timing_info_present_flag = num_units_in_tick != 0 && time_scale != 0;
    }
    nal_hrd_parameters_present_flag = reader.GetBit();
    if (nal_hrd_parameters_present_flag)
        nal_hrd.Decode(reader);
    vcl_hrd_parameters_present_flag = reader.GetBit();
    if (vcl_hrd_parameters_present_flag)
        vcl_hrd.Decode(reader);
    // One flag serves both HRD blocks.
    if (nal_hrd_parameters_present_flag || vcl_hrd_parameters_present_flag)
        low_delay_hrd_flag = reader.GetBit();
    pic_struct_present_flag = reader.GetBit();

    // Others end it here, without a stop bit.
    if (reader.BitsRemaining() == 0)
        return;

    bitstream_restriction_flag = reader.GetBit();
    if (bitstream_restriction_flag)
    {
        motion_vectors_over_pic_boundaries_flag = reader.GetBit();
        max_bytes_per_pic_denom = reader.GetUEGolomb();
        max_bits_per_mb_denom = reader.GetUEGolomb();
        log2_max_mv_length_horizontal = reader.GetUEGolomb();
        log2_max_mv_length_vertical = reader.GetUEGolomb();
        // Held in 32 bits until checked, as narrowing to uint8_t first would turn 256 into a valid
        // 0.
        const uint32_t reorderFrames = reader.GetUEGolomb();
        max_dec_frame_buffering = reader.GetUEGolomb();
        max_num_reorder_frames =
            Checked(reorderFrames, AtMost(H264_MAX_DPB_FRAMES), "max_num_reorder_frames out of range");
    }
}

void H264_VUI::Append(H26xBitstreamBuilder& builder) const
{
    header.Append(builder);

    // After a VUI that held just its header, five 0 bits are written: the timing, NAL HRD, VCL
    // HRD, picture structure and restriction flags.
    builder.AppendBit(timing_info_present_flag);
    if (timing_info_present_flag)
    {
        builder.AppendU64(num_units_in_tick, 32);
        builder.AppendU64(time_scale, 32);
        builder.AppendBit(fixed_frame_rate_flag);
    }
    builder.AppendBit(nal_hrd_parameters_present_flag);
    if (nal_hrd_parameters_present_flag)
        nal_hrd.Append(builder);
    builder.AppendBit(vcl_hrd_parameters_present_flag);
    if (vcl_hrd_parameters_present_flag)
        vcl_hrd.Append(builder);
    if (nal_hrd_parameters_present_flag || vcl_hrd_parameters_present_flag)
        builder.AppendBit(low_delay_hrd_flag);
    builder.AppendBit(pic_struct_present_flag);

    builder.AppendBit(bitstream_restriction_flag);
    if (bitstream_restriction_flag)
    {
        builder.AppendBit(motion_vectors_over_pic_boundaries_flag);
        builder.AppendUEGolomb(max_bytes_per_pic_denom);
        builder.AppendUEGolomb(max_bits_per_mb_denom);
        builder.AppendUEGolomb(log2_max_mv_length_horizontal);
        builder.AppendUEGolomb(log2_max_mv_length_vertical);
        builder.AppendUEGolomb(max_num_reorder_frames);
        builder.AppendUEGolomb(max_dec_frame_buffering);
    }
}

} // namespace Ostrel::Proc::CodecParsers
