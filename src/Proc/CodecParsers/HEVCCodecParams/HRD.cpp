/*
 * Reads and writes the HRD parameters of H.265, field by field, with reading and writing in the
 * same order. A common part, which may be absent, comes first, then one part for each temporal
 * sub-layer with its lists of coded picture buffers. The present flags of the common part decide
 * which lists follow and how many values a buffer has, so they are settled before the loop over
 * the sub-layers. Decode and Append mirror each other: a change to one needs the same change in
 * the other, or what is written no longer reads back.
 */
#include "Proc/CodecParsers/HEVCCodecParams/HRD.h"

#include "Proc/CodecParsers/CheckedReads.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"

namespace Ostrel::Proc::CodecParsers {
namespace {

namespace CommonInformation {

void Decode(BitsReader& reader, HEVC_HRD& hrd)
{
    hrd.nal_hrd_parameters_present_flag = reader.GetBit();
    hrd.vcl_hrd_parameters_present_flag = reader.GetBit();
    // With neither kind of buffer list there is nothing more to say in common. The loop over the
    // sub-layers still runs after this, for the picture rate flags and the buffer count.
    if (!hrd.nal_hrd_parameters_present_flag && !hrd.vcl_hrd_parameters_present_flag)
        return;

    // This flag also reaches into the sub-layers, where it adds two values to each buffer.
    hrd.sub_pic_hrd_params_present_flag = reader.GetBit();
    if (hrd.sub_pic_hrd_params_present_flag)
    {
        hrd.tick_divisor_minus2 = reader.GetBits<uint8_t>(8);
        hrd.du_cpb_removal_delay_increment_length_minus1 = reader.GetBits<uint8_t>(5);
        hrd.sub_pic_cpb_params_in_pic_timing_sei_flag = reader.GetBit();
        hrd.dpb_output_delay_du_length_minus1 = reader.GetBits<uint8_t>(5);
    }
    hrd.bit_rate_scale = reader.GetBits<uint8_t>(4);
    hrd.cpb_size_scale = reader.GetBits<uint8_t>(4);
    // Tested a second time because the bitstream puts this scale behind the two general ones,
    // apart from the other sub-picture fields.
    if (hrd.sub_pic_hrd_params_present_flag)
        hrd.cpb_size_du_scale = reader.GetBits<uint8_t>(4);
    hrd.initial_cpb_removal_delay_length_minus1 = reader.GetBits<uint8_t>(5);
    hrd.au_cpb_removal_delay_length_minus1 = reader.GetBits<uint8_t>(5);
    hrd.dpb_output_delay_length_minus1 = reader.GetBits<uint8_t>(5);
}

void Append(H26xBitstreamBuilder& builder, const HEVC_HRD& hrd)
{
    builder.AppendBit(hrd.nal_hrd_parameters_present_flag);
    builder.AppendBit(hrd.vcl_hrd_parameters_present_flag);
    if (!hrd.nal_hrd_parameters_present_flag && !hrd.vcl_hrd_parameters_present_flag)
        return;

    builder.AppendBit(hrd.sub_pic_hrd_params_present_flag);
    if (hrd.sub_pic_hrd_params_present_flag)
    {
        builder.AppendU64(hrd.tick_divisor_minus2, 8);
        builder.AppendU64(hrd.du_cpb_removal_delay_increment_length_minus1, 5);
        builder.AppendBit(hrd.sub_pic_cpb_params_in_pic_timing_sei_flag);
        builder.AppendU64(hrd.dpb_output_delay_du_length_minus1, 5);
    }
    builder.AppendU64(hrd.bit_rate_scale, 4);
    builder.AppendU64(hrd.cpb_size_scale, 4);
    if (hrd.sub_pic_hrd_params_present_flag)
        builder.AppendU64(hrd.cpb_size_du_scale, 4);
    builder.AppendU64(hrd.initial_cpb_removal_delay_length_minus1, 5);
    builder.AppendU64(hrd.au_cpb_removal_delay_length_minus1, 5);
    builder.AppendU64(hrd.dpb_output_delay_length_minus1, 5);
}

// Takes no bits from the reader. Clearing the sub-picture flag means that buffers are read without
// their two sub-picture values.
void Infer(HEVC_HRD& hrd)
{
    // Stored less one, like the fields it fills: 23 stands for a length of 24 bits.
    constexpr uint8_t DEFAULT_LENGTH_MINUS1 = 23; // E.3.2
    hrd.sub_pic_hrd_params_present_flag = 0;
    hrd.initial_cpb_removal_delay_length_minus1 = DEFAULT_LENGTH_MINUS1;
    hrd.au_cpb_removal_delay_length_minus1 = DEFAULT_LENGTH_MINUS1;
    hrd.dpb_output_delay_length_minus1 = DEFAULT_LENGTH_MINUS1;
}

} // namespace CommonInformation

} // namespace

void HEVCSubLayerHRD::Decode(BitsReader& reader, uint8_t cpb_cnt_minus1, bool sub_pic_hrd_params_present_flag)
{
    Require(cpb_cnt_minus1 < MAX_CPB_COUNT, "cpb_cnt_minus1 out of range");
    // Assigning afresh drops the entries of an earlier call and zeroes the new ones, so the
    // sub-picture values are 0 when they are not read. A cpb_cnt_minus1 of 31 gives the full 32
    // buffers.
    buffers.assign(cpb_cnt_minus1 + 1, {});
    for (Buffer& buffer : buffers)
    {
        buffer.bit_rate_value_minus1 = reader.GetUEGolomb();
        buffer.cpb_size_value_minus1 = reader.GetUEGolomb();
        if (sub_pic_hrd_params_present_flag)
        {
            buffer.cpb_size_du_value_minus1 = reader.GetUEGolomb();
            buffer.bit_rate_du_value_minus1 = reader.GetUEGolomb();
        }
        buffer.cbr_flag = reader.GetBit();
    }
}

void HEVCSubLayerHRD::Append(H26xBitstreamBuilder& builder, uint8_t cpb_cnt_minus1,
                             bool sub_pic_hrd_params_present_flag) const
{
    // The second condition guards first() below, which must not ask for more than the vector
    // holds. Surplus buffers are left out without an error.
    Require(cpb_cnt_minus1 < MAX_CPB_COUNT && cpb_cnt_minus1 < buffers.size(), "cpb_cnt_minus1 out of range");
    for (const Buffer& buffer : std::span(buffers).first(cpb_cnt_minus1 + 1))
    {
        builder.AppendUEGolomb(buffer.bit_rate_value_minus1);
        builder.AppendUEGolomb(buffer.cpb_size_value_minus1);
        if (sub_pic_hrd_params_present_flag)
        {
            builder.AppendUEGolomb(buffer.cpb_size_du_value_minus1);
            builder.AppendUEGolomb(buffer.bit_rate_du_value_minus1);
        }
        builder.AppendBit(buffer.cbr_flag);
    }
}

void HEVC_HRD::Decode(BitsReader& reader, bool commonInfPresentFlag, uint8_t maxNumSubLayersMinus1)
{
    // The value is the last index into the per-sub-layer arrays, so 6 is the highest that fits.
    Require(maxNumSubLayersMinus1 < HEVC_MAX_SUB_LAYERS, "maxNumSubLayersMinus1 out of range");

    if (commonInfPresentFlag)
        CommonInformation::Decode(reader, *this);
    else
        CommonInformation::Infer(*this);

    for (size_t i = 0; i <= maxNumSubLayersMinus1; ++i)
    {
        fixed_pic_rate_general_flag[i] = reader.GetBit();
        // The bit is in the stream only when the general flag is 0; otherwise 1 is inferred and
        // the reader stays where it is.
        fixed_pic_rate_within_cvs_flag[i] = fixed_pic_rate_general_flag[i] ? 1 : reader.GetBit();
        // Reset first, since the bit is read only when the rate is not fixed. A 0 here means that
        // a buffer count follows.
        low_delay_hrd_flag[i] = 0;
        if (fixed_pic_rate_within_cvs_flag[i])
            elemental_duration_in_tc_minus1[i] = reader.GetUEGolomb();
        else
            low_delay_hrd_flag[i] = reader.GetBit();
        // A low-delay sub-layer sends no count and keeps 0, which is one buffer. The bits 0, 0, 1
        // thus lead to a single buffer in each list present.
        cpb_cnt_minus1[i] = 0;
        if (!low_delay_hrd_flag[i])
        {
            cpb_cnt_minus1[i] =
                ReadUE<uint8_t>(reader, Below(HEVCSubLayerHRD::MAX_CPB_COUNT), "cpb_cnt_minus1 out of range");
        }
        if (nal_hrd_parameters_present_flag)
            nal_sub_layers[i].Decode(reader, cpb_cnt_minus1[i], sub_pic_hrd_params_present_flag);
        if (vcl_hrd_parameters_present_flag)
            vcl_sub_layers[i].Decode(reader, cpb_cnt_minus1[i], sub_pic_hrd_params_present_flag);
    }
}

void HEVC_HRD::Append(H26xBitstreamBuilder& builder, bool commonInfPresentFlag, uint8_t maxNumSubLayersMinus1) const
{
    Require(maxNumSubLayersMinus1 < HEVC_MAX_SUB_LAYERS, "maxNumSubLayersMinus1 out of range");

    // Without the common part the loop still goes by the present flags in the record.
    if (commonInfPresentFlag)
        CommonInformation::Append(builder, *this);

    for (size_t i = 0; i <= maxNumSubLayersMinus1; ++i)
    {
        builder.AppendBit(fixed_pic_rate_general_flag[i]);
        // The record must hold 1 in the second flag whenever the first is 1. A reader infers that
        // value and would otherwise take the low-delay bit for the start of the duration.
        if (!fixed_pic_rate_general_flag[i])
            builder.AppendBit(fixed_pic_rate_within_cvs_flag[i]);
        if (fixed_pic_rate_within_cvs_flag[i])
            builder.AppendUEGolomb(elemental_duration_in_tc_minus1[i]);
        else
            builder.AppendBit(low_delay_hrd_flag[i]);
        // When the count is left out it must be 0 in the record, because the lists below are still
        // written by it while a reader expects one buffer.
        if (!low_delay_hrd_flag[i])
            builder.AppendUEGolomb(cpb_cnt_minus1[i]);
        if (nal_hrd_parameters_present_flag)
            nal_sub_layers[i].Append(builder, cpb_cnt_minus1[i], sub_pic_hrd_params_present_flag);
        if (vcl_hrd_parameters_present_flag)
            vcl_sub_layers[i].Append(builder, cpb_cnt_minus1[i], sub_pic_hrd_params_present_flag);
    }
}

} // namespace Ostrel::Proc::CodecParsers
