/*
 * Converts an H.264 sequence parameter set between its NAL unit and a plain record, and derives
 * picture sizes and other properties from that record. Decoding and writing walk the same syntax
 * in the same order, with earlier fields deciding which later ones are present, so a change to one
 * side needs its counterpart in the other. Decoding checks many values against limits as it reads,
 * while writing takes the record as it stands. The size methods rely on the fields alone and work
 * equally on a parsed record and a hand-filled one.
 */
#include "Proc/CodecParsers/H264CodecParams/SPS.h"

#include "Proc/CodecParsers/CheckedReads.h"
#include "Proc/CodecParsers/H264CodecParams/NALUnit.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"

namespace Ostrel::Proc::CodecParsers {
namespace {

// Width and height of a macroblock in luma samples.
constexpr uint32_t MACROBLOCK_SIZE = 16;
// A scaling factor of 16 is the neutral one, which weights all coefficients alike.
constexpr uint8_t FLAT_SCALE = 16;
// The largest value of the two-bit nal_ref_idc. The standard forbids 0 for a parameter set.
constexpr int HIGHEST_NAL_REF_IDC = 3;

// Sqrt(8 * MaxFS) at the highest levels, A.3.1.
constexpr uint32_t MAX_SIDE_IN_MBS = 1055;

// Tells whether the chroma format, bit depth and scaling matrix fields follow the SPS id. Decode
// and Append both ask here; a wrong answer for a profile would shift every later field, with
// chroma_format_idc being taken for log2_max_frame_num_minus4.
bool CarriesChromaFormat(uint8_t profile_idc)
{
    switch (profile_idc)
    {
    case H264_PROFILE_CAVLC_444_INTRA:
    case H264_PROFILE_SCALABLE_BASELINE:
    case H264_PROFILE_SCALABLE_HIGH:
    case H264_PROFILE_HIGH:
    case H264_PROFILE_HIGH_10:
    case H264_PROFILE_MULTIVIEW_HIGH:
    case H264_PROFILE_HIGH_422:
    case H264_PROFILE_STEREO_HIGH:
    case H264_PROFILE_MULTIVIEW_DEPTH_HIGH:
    case H264_PROFILE_HIGH_444:
    case H264_PROFILE_HIGH_444_PREDICTIVE:
        return true;
    default:
        return false;
    }
}

// Fills in the lists that apply when the sequence sends no matrix, so readers of the record need
// no special case.
void UseFlatScalingLists(H264_SPS& sps)
{
    for (auto& list : sps.ScalingList4x4)
        list.fill(FLAT_SCALE);
    for (auto& list : sps.ScalingList8x8)
        list.fill(FLAT_SCALE);
}

} // namespace

void H264_SPS::Decode(Nalu unit)
{
    *this = {};
    BitsReader reader(NALUToRBSP(unit));
    // Reading the header also moves the reader on to profile_idc, so this check cannot be dropped
    // without skipping the header some other way.
    Require(H264NALUHeader::Read(reader).nal_unit_type == H264_NALU_SPS, "NALU is not a SPS");

    profile_idc = reader.GetBits<uint8_t>(8);
    constraint_set0_flag = reader.GetBit();
    constraint_set1_flag = reader.GetBit();
    constraint_set2_flag = reader.GetBit();
    constraint_set3_flag = reader.GetBit();
    constraint_set4_flag = reader.GetBit();
    constraint_set5_flag = reader.GetBit();
    reader.SkipBits(2); // reserved_zero_2bits
    level_idc = reader.GetBits<uint8_t>(8);
    seq_parameter_set_id = ReadUE(reader, AtMost(MAX_ID), "seq_parameter_set_id out of range");

    // Profiles without the field are 4:2:0 by definition. This has to be set after the reset,
    // which leaves 0, the code for monochrome.
    chroma_format_idc = 1;
    if (CarriesChromaFormat(profile_idc))
    {
        chroma_format_idc = ReadUE(reader, AtMost(3), "chroma_format_idc out of range");
        // Only 4:4:4 can code its planes separately. GetChromaArrayType then returns 0, because
        // each plane is handled like a monochrome picture.
        if (chroma_format_idc == 3)
            separate_colour_plane_flag = reader.GetBit();
        bit_depth_luma_minus8 = ReadUE(reader, AtMost(6), "bit_depth_luma_minus8 out of range");
        bit_depth_chroma_minus8 = ReadUE(reader, AtMost(6), "bit_depth_chroma_minus8 out of range");
        Require(bit_depth_chroma_minus8 == bit_depth_luma_minus8, "Different chroma and luma bit depth");
        qpprime_y_zero_transform_bypass_flag = reader.GetBit();
        seq_scaling_matrix_present_flag = reader.GetBit();
    }
    // The flag is still 0 from the reset for profiles that do not carry it, so they get flat
    // lists. DecodeScalingLists needs chroma_format_idc, which is known by now; the null PPS
    // selects the fallback rule for a sequence.
    if (seq_scaling_matrix_present_flag)
        seq_scaling_list_present_flag = DecodeScalingLists(reader, *this, nullptr, ScalingList4x4, ScalingList8x8);
    else
        UseFlatScalingLists(*this);

    // The exponent is stored minus 4: 0 lets frame_num count modulo 16, and 12 modulo 65536.
    log2_max_frame_num_minus4 = ReadUE(reader, AtMost(12), "log2_max_frame_num_minus4 out of range (0-12)");
    pic_order_cnt_type = ReadUE(reader, AtMost(2), "illegal pic_order_cnt_type");
    // Type 2 has no fields of its own, as output order then follows decoding order.
    if (pic_order_cnt_type == 0)
    {
        log2_max_pic_order_cnt_lsb_minus4 =
            ReadUE(reader, AtMost(12), "log2_max_pic_order_cnt_lsb_minus4 out of range (0-12)");
    }
    else if (pic_order_cnt_type == 1)
    {
        delta_pic_order_always_zero_flag = reader.GetBit();
        offset_for_non_ref_pic = reader.GetSEGolomb();
        offset_for_top_to_bottom_field = reader.GetSEGolomb();
        num_ref_frames_in_pic_order_cnt_cycle = reader.GetUEGolomb();
        // The count is a uint8_t, which keeps i below 255 and inside the 256 entries. A wider
        // field would need a check of its own.
        for (size_t i = 0; i < num_ref_frames_in_pic_order_cnt_cycle; ++i)
            offset_for_ref_frame[i] = reader.GetSEGolomb();
    }
    max_num_ref_frames = ReadUE(reader, AtMost(H264_MAX_DPB_FRAMES), "too many reference frames");
    gaps_in_frame_num_value_allowed_flag = reader.GetBit();

    pic_width_in_mbs_minus1 = ReadUE(reader, AtMost(MAX_SIDE_IN_MBS), "pic_width_in_mbs_minus1 out of range");
    pic_height_in_map_units_minus1 =
        ReadUE(reader, AtMost(MAX_SIDE_IN_MBS), "pic_height_in_map_units_minus1 out of range");
    frame_mbs_only_flag = reader.GetBit();
    // Switching between frame and field coding per macroblock pair makes sense only when field
    // macroblocks are allowed.
    if (!frame_mbs_only_flag)
        mb_adaptive_frame_field_flag = reader.GetBit();
    direct_8x8_inference_flag = reader.GetBit();
    frame_cropping_flag = reader.GetBit();
    if (frame_cropping_flag)
    {
        frame_crop_left_offset = reader.GetUEGolomb();
        frame_crop_right_offset = reader.GetUEGolomb();
        frame_crop_top_offset = reader.GetUEGolomb();
        frame_crop_bottom_offset = reader.GetUEGolomb();
    }

    vui_parameters_present_flag = reader.GetBit();
    if (vui_parameters_present_flag)
        vui.Decode(reader);
}

// Writes 8 bits, 6 flags with 2 reserved bits, and 8 bits, so the output is exactly three bytes.
void H264_SPS::AppendProfileAndLevel(H26xBitstreamBuilder& builder) const
{
    builder.AppendU64(profile_idc, 8);
    builder.AppendBit(constraint_set0_flag);
    builder.AppendBit(constraint_set1_flag);
    builder.AppendBit(constraint_set2_flag);
    builder.AppendBit(constraint_set3_flag);
    builder.AppendBit(constraint_set4_flag);
    builder.AppendBit(constraint_set5_flag);
    builder.AppendU64(0, 2); // reserved_zero_2bits
    builder.AppendU64(level_idc, 8);
}

// Does not check ranges. For a profile outside CarriesChromaFormat the chroma format and bit
// depths are left out, and a parser will assume 4:2:0 with 8 bits whatever the record says.
void H264_SPS::Append(H26xBitstreamBuilder& builder) const
{
    builder.BeginNALU(H264_NALU_SPS, HIGHEST_NAL_REF_IDC);

    AppendProfileAndLevel(builder);
    builder.AppendUEGolomb(seq_parameter_set_id);

    if (CarriesChromaFormat(profile_idc))
    {
        builder.AppendUEGolomb(chroma_format_idc);
        if (chroma_format_idc == 3)
            builder.AppendBit(separate_colour_plane_flag);
        builder.AppendUEGolomb(bit_depth_luma_minus8);
        builder.AppendUEGolomb(bit_depth_chroma_minus8);
        builder.AppendBit(qpprime_y_zero_transform_bypass_flag);
        builder.AppendBit(seq_scaling_matrix_present_flag);
        // The flag promises list data that is not written here, so a set flag has to stop the
        // writing.
        Require(!seq_scaling_matrix_present_flag, "Feature not implemented");
    }

    builder.AppendUEGolomb(log2_max_frame_num_minus4);
    builder.AppendUEGolomb(pic_order_cnt_type);
    if (pic_order_cnt_type == 0)
    {
        builder.AppendUEGolomb(log2_max_pic_order_cnt_lsb_minus4);
    }
    else if (pic_order_cnt_type == 1)
    {
        builder.AppendBit(delta_pic_order_always_zero_flag);
        builder.AppendSEGolomb(offset_for_non_ref_pic);
        builder.AppendSEGolomb(offset_for_top_to_bottom_field);
        builder.AppendUEGolomb(num_ref_frames_in_pic_order_cnt_cycle);
        for (size_t i = 0; i < num_ref_frames_in_pic_order_cnt_cycle; ++i)
            builder.AppendSEGolomb(offset_for_ref_frame[i]);
    }
    builder.AppendUEGolomb(max_num_ref_frames);
    builder.AppendBit(gaps_in_frame_num_value_allowed_flag);

    builder.AppendUEGolomb(pic_width_in_mbs_minus1);
    builder.AppendUEGolomb(pic_height_in_map_units_minus1);
    builder.AppendBit(frame_mbs_only_flag);
    if (!frame_mbs_only_flag)
        builder.AppendBit(mb_adaptive_frame_field_flag);
    builder.AppendBit(direct_8x8_inference_flag);
    builder.AppendBit(frame_cropping_flag);
    if (frame_cropping_flag)
    {
        builder.AppendUEGolomb(frame_crop_left_offset);
        builder.AppendUEGolomb(frame_crop_right_offset);
        builder.AppendUEGolomb(frame_crop_top_offset);
        builder.AppendUEGolomb(frame_crop_bottom_offset);
    }

    builder.AppendBit(vui_parameters_present_flag);
    if (vui_parameters_present_flag)
        vui.Append(builder);

    // Closes the unit opened by BeginNALU, so nothing that belongs to the SPS may be appended
    // after it.
    builder.FinishNALU();
}

// A map unit row is one macroblock high in frame-only sequences and two otherwise. Height 1088 is
// thus stored as 67, (67 + 1) * 16, or as 33, (33 + 1) * 16 * 2.
PictureSize H264_SPS::GetPictureSize() const
{
    return {(pic_width_in_mbs_minus1 + 1) * MACROBLOCK_SIZE,
            (pic_height_in_map_units_minus1 + 1) * MACROBLOCK_SIZE * (frame_mbs_only_flag ? 1 : 2)};
}

PictureSize H264_SPS::GetCroppedPictureSize() const
{
    if (!frame_cropping_flag)
        return GetPictureSize();

    // Equations 7-19 to 7-22.
    const uint8_t chroma = GetChromaArrayType();
    // Offsets count chroma samples horizontally, so with 4:2:0 and 4:2:2 one step removes two luma
    // columns. Monochrome and separately coded planes use single columns.
    const uint32_t cropUnitX = chroma == 1 || chroma == 2 ? 2 : 1;
    // With 4:2:0 in a frame-only sequence a step is 2 rows, and a bottom offset of 4 turns 1088
    // into 1080. With field coding the step doubles to 4, and an offset of 2 does the same.
    const uint32_t cropUnitY = (chroma == 1 ? 2 : 1) * (frame_mbs_only_flag ? 1 : 2);
    const uint32_t columns = (frame_crop_left_offset + frame_crop_right_offset) * cropUnitX;
    const uint32_t rows = (frame_crop_top_offset + frame_crop_bottom_offset) * cropUnitY;
    return GetPictureSize().Cropped(columns, rows);
}

Conf::ColorSpace H264_SPS::GetColorSpace() const
{
    // Colour information exists only in the VUI, so without one the caller gets a
    // default-constructed value.
    return vui_parameters_present_flag ? vui.header.GetColorSpace() : Conf::ColorSpace{};
}

// Counts map units, not macroblocks: 120 by 68 gives 8160. The widening comes before the product
// because two 16-bit fields plus 1 can reach 65536 * 65536, which overflows 32 bits.
uint64_t H264_SPS::GetPicSizeInMapUnits() const
{
    return (uint64_t{pic_width_in_mbs_minus1} + 1) * (pic_height_in_map_units_minus1 + 1);
}

// A constraint flag declares that the stream also obeys one of the older profiles, whose PPS has
// no extension. Profile 77 with constraint_set1_flag gives false; 77 with the first three flags
// clear, or 100 with any flags, gives true.
bool H264_SPS::AllowsPPSExtension() const
{
    const bool precedesHigh = profile_idc == H264_PROFILE_BASELINE || profile_idc == H264_PROFILE_MAIN ||
                              profile_idc == H264_PROFILE_EXTENDED;
    return !precedesHigh || !(constraint_set0_flag || constraint_set1_flag || constraint_set2_flag);
}

} // namespace Ostrel::Proc::CodecParsers
