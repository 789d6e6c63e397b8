/*
 * Turns an H.265 sequence parameter set unit into a record and writes a record back as a unit. The
 * syntax is cut into sections, each a namespace with a Decode and an Append that mirror one
 * another, and the two members of HEVC_SPS call them in stream order. That order matters beyond
 * the bit positions, since later sections take bounds, field widths and conditions from fields
 * that earlier ones stored. Decode also needs the VPS from the store, for limits and for values
 * that an SPS of a higher layer does not carry itself. The getters at the end answer questions
 * from the decoded fields.
 */
#include "Proc/CodecParsers/HEVCCodecParams/SPS.h"

#include "Proc/CodecParsers/CheckedWrites.h"
#include "Proc/CodecParsers/HEVCCodecParams/NALUnit.h"
#include "Proc/CodecParsers/HEVCCodecParams/ParameterSets.h"
#include "Proc/CodecParsers/HEVCCodecParams/SPSExtensions.h"

#include <algorithm>

namespace Ostrel::Proc::CodecParsers {
namespace {

namespace SubLayers {

// Settles the number of sub-layers, which later sections use as an index and a loop bound, and
// reads the profile and level where they are coded.
void Decode(BitsReader& reader, HEVC_SPS& sps, const HEVC_VPS& vps, uint8_t nuh_layer_id)
{
    if (nuh_layer_id == 0)
    {
        // In the base layer an SPS may not have more sub-layers than its VPS announces.
        sps.sps_max_sub_layers_minus1 =
            ReadBits(reader, 3, AtMost(vps.vps_max_sub_layers_minus1), "sps_max_sub_layers_minus1 out of range");
    }
    else
    {
        // In higher layers the same three bits are either a sub-layer count or a marker for the
        // multi-layer form. They are stored before IsMultiLayerForm is asked about the record.
        sps.sps_ext_or_max_sub_layers_minus1 = reader.GetBits<uint8_t>(3);
        sps.sps_max_sub_layers_minus1 =
            sps.IsMultiLayerForm() ? vps.vps_max_sub_layers_minus1 : sps.sps_ext_or_max_sub_layers_minus1;
    }
    if (sps.IsMultiLayerForm())
    {
        // The multi-layer form codes neither this flag nor a profile. The flag comes from the VPS,
        // or is 1 when there is a single sub-layer.
        sps.sps_temporal_id_nesting_flag = sps.sps_max_sub_layers_minus1 > 0 ? vps.vps_temporal_id_nesting_flag : 1;
        return;
    }

    sps.sps_temporal_id_nesting_flag = reader.GetBit();
    // Nesting promised by the VPS holds for the whole stream, so an SPS may add the promise but
    // not take it back.
    Require(sps.sps_temporal_id_nesting_flag || !vps.vps_temporal_id_nesting_flag,
            "Invalid stream: sps_temporal_id_nesting_flag must be 1 if vps_temporal_id_nesting_flag is 1");
    // With a single sub-layer there is nothing to switch between, and the standard fixes the flag
    // at 1.
    Require(sps.sps_temporal_id_nesting_flag || sps.sps_max_sub_layers_minus1 > 0,
            "Invalid stream: sps_temporal_id_nesting_flag must be 1 if sps_max_sub_layers_minus1 is 0");
    sps.profile_tier_level.Decode(reader, sps.sps_max_sub_layers_minus1);
}

void Append(H26xBitstreamBuilder& builder, const HEVC_SPS& sps)
{
    // The value indexes the arrays with one entry for each sub-layer, here and in
    // SubLayerOrdering, so it is checked before anything of this section is written.
    Require(sps.sps_max_sub_layers_minus1 < HEVC_MAX_SUB_LAYERS, "sps_max_sub_layers_minus1 out of range");
    builder.AppendU64(sps.sps_max_sub_layers_minus1, 3);
    builder.AppendBit(sps.sps_temporal_id_nesting_flag);
    sps.profile_tier_level.Append(builder, sps.sps_max_sub_layers_minus1);
}

} // namespace SubLayers

namespace PictureFormat {

void Decode(BitsReader& reader, HEVC_SPS& sps)
{
    if (sps.IsMultiLayerForm())
    {
        // In this form the picture format comes from the VPS, and the SPS can at most pick another
        // entry by index. The size, chroma and bit depth fields stay at the zeros of the reset.
        sps.update_rep_format_flag = reader.GetBit();
        if (sps.update_rep_format_flag)
            sps.sps_rep_format_idx = reader.GetBits<uint8_t>(8);
        return;
    }

    sps.chroma_format_idc = ReadUE<uint8_t>(reader, AtMost(3), "chroma_format_idc out of range");
    // Separate planes exist only for 4:4:4. For other formats the flag is not coded and stays 0.
    if (sps.chroma_format_idc == 3)
        sps.separate_colour_plane_flag = reader.GetBit();
    sps.pic_width_in_luma_samples = reader.GetUEGolomb();
    sps.pic_height_in_luma_samples = reader.GetUEGolomb();
    sps.conformance_window_flag = reader.GetBit();
    if (sps.conformance_window_flag)
    {
        // The offsets count chroma units, not luma samples. GetCroppedPictureSize does the
        // conversion.
        sps.conf_win_left_offset = reader.GetUEGolomb();
        sps.conf_win_right_offset = reader.GetUEGolomb();
        sps.conf_win_top_offset = reader.GetUEGolomb();
        sps.conf_win_bottom_offset = reader.GetUEGolomb();
    }
    sps.bit_depth_luma_minus8 = ReadUE<uint8_t>(reader, AtMost(8), "bit_depth_luma_minus8 out of range");
    sps.bit_depth_chroma_minus8 = ReadUE<uint8_t>(reader, AtMost(8), "bit_depth_chroma_minus8 out of range");
    // The standard allows the two depths to differ, but such streams are refused here. Monochrome
    // is exempt, since it has no chroma samples.
    Require(sps.chroma_format_idc == 0 || sps.bit_depth_chroma_minus8 == sps.bit_depth_luma_minus8,
            "Different chroma and luma bit depth");
}

void Append(H26xBitstreamBuilder& builder, const HEVC_SPS& sps)
{
    builder.AppendUEGolomb(sps.chroma_format_idc);
    if (sps.chroma_format_idc == 3)
        builder.AppendBit(sps.separate_colour_plane_flag);
    builder.AppendUEGolomb(sps.pic_width_in_luma_samples);
    builder.AppendUEGolomb(sps.pic_height_in_luma_samples);
    builder.AppendBit(sps.conformance_window_flag);
    if (sps.conformance_window_flag)
    {
        builder.AppendUEGolomb(sps.conf_win_left_offset);
        builder.AppendUEGolomb(sps.conf_win_right_offset);
        builder.AppendUEGolomb(sps.conf_win_top_offset);
        builder.AppendUEGolomb(sps.conf_win_bottom_offset);
    }
    builder.AppendUEGolomb(sps.bit_depth_luma_minus8);
    builder.AppendUEGolomb(sps.bit_depth_chroma_minus8);
}

} // namespace PictureFormat

namespace SubLayerOrdering {

void Decode(BitsReader& reader, HEVC_SPS& sps)
{
    // Index of the highest sub-layer, not a count, so the loop includes it.
    const size_t highest = sps.sps_max_sub_layers_minus1;
    sps.sps_sub_layer_ordering_info_present_flag = reader.GetBit();
    // Without the flag only the values of the highest sub-layer are coded. With highest at 2 the
    // loop then reads entry 2 alone, and with the flag it reads entries 0 to 2.
    const size_t first = sps.sps_sub_layer_ordering_info_present_flag ? 0 : highest;
    for (size_t i = first; i <= highest; ++i)
    {
        sps.sps_max_dec_pic_buffering_minus1[i] =
            ReadUE<uint8_t>(reader, Below(HEVC_MAX_DPB_SIZE), "sps_max_dec_pic_buffering_minus1 out of range");
        // A picture that waits for output occupies the buffer, so the reorder count is bounded by
        // the buffer size just read for the same sub-layer.
        sps.sps_max_num_reorder_pics[i] = ReadUE<uint8_t>(reader, AtMost(sps.sps_max_dec_pic_buffering_minus1[i]),
                                                          "sps_max_num_reorder_pics out of range");
        sps.sps_max_latency_increase_plus1[i] = reader.GetUEGolomb();
    }
    // Copies the values of the highest sub-layer into the entries that were not coded, so readers
    // of the record can use any sub-layer up to the highest. When the flag is set, first is 0 and
    // nothing is copied.
    std::fill_n(sps.sps_max_dec_pic_buffering_minus1.begin(), first, sps.sps_max_dec_pic_buffering_minus1[highest]);
    std::fill_n(sps.sps_max_num_reorder_pics.begin(), first, sps.sps_max_num_reorder_pics[highest]);
    std::fill_n(sps.sps_max_latency_increase_plus1.begin(), first, sps.sps_max_latency_increase_plus1[highest]);
}

void Append(H26xBitstreamBuilder& builder, const HEVC_SPS& sps)
{
    const size_t highest = sps.sps_max_sub_layers_minus1;
    builder.AppendBit(sps.sps_sub_layer_ordering_info_present_flag);
    // Starts where Decode starts. Without the flag, whatever the lower entries hold is not
    // written.
    for (size_t i = sps.sps_sub_layer_ordering_info_present_flag ? 0 : highest; i <= highest; ++i)
    {
        builder.AppendUEGolomb(sps.sps_max_dec_pic_buffering_minus1[i]);
        builder.AppendUEGolomb(sps.sps_max_num_reorder_pics[i]);
        builder.AppendUEGolomb(sps.sps_max_latency_increase_plus1[i]);
    }
}

} // namespace SubLayerOrdering

namespace BlockSizes {

void Decode(BitsReader& reader, HEVC_SPS& sps)
{
    // The limit of 27 keeps the logarithm at 30 or less after the 3 is added, so a block size
    // computed as a shift of 1 still fits a signed 32-bit integer.
    sps.log2_min_luma_coding_block_size_minus3 =
        ReadUE<uint8_t>(reader, AtMost(27), "log2_min_luma_coding_block_size_minus3 out of range");
    sps.log2_diff_max_min_luma_coding_block_size =
        ReadUE<uint8_t>(reader, AtMost(30), "log2_diff_max_min_luma_coding_block_size out of range");
    const int MinCbLog2SizeY = sps.log2_min_luma_coding_block_size_minus3 + 3;
    // The smallest transform block must be smaller than the smallest coding block. For 8x8 coding
    // blocks MinCbLog2SizeY is 3 and the bound is Below(1), which leaves only 0, a 4x4 transform.
    sps.log2_min_luma_transform_block_size_minus2 = ReadUE<uint8_t>(
        reader, Below(MinCbLog2SizeY - 2), "Invalid value for log2_min_luma_transform_block_size_minus2");
    sps.log2_diff_max_min_luma_transform_block_size =
        ReadUE<uint8_t>(reader, AtMost(30), "log2_diff_max_min_luma_transform_block_size out of range");
    sps.max_transform_hierarchy_depth_inter = reader.GetUEGolomb();
    sps.max_transform_hierarchy_depth_intra = reader.GetUEGolomb();
}

void Append(H26xBitstreamBuilder& builder, const HEVC_SPS& sps)
{
    builder.AppendUEGolomb(sps.log2_min_luma_coding_block_size_minus3);
    builder.AppendUEGolomb(sps.log2_diff_max_min_luma_coding_block_size);
    builder.AppendUEGolomb(sps.log2_min_luma_transform_block_size_minus2);
    builder.AppendUEGolomb(sps.log2_diff_max_min_luma_transform_block_size);
    builder.AppendUEGolomb(sps.max_transform_hierarchy_depth_inter);
    builder.AppendUEGolomb(sps.max_transform_hierarchy_depth_intra);
}

} // namespace BlockSizes

namespace Scaling {

void Decode(BitsReader& reader, HEVC_SPS& sps)
{
    // Outside the multi-layer form the flag is not coded. It keeps the 0 of the reset, so the
    // lists are then looked for in this SPS.
    if (sps.IsMultiLayerForm())
        sps.sps_infer_scaling_list_flag = reader.GetBit();
    if (sps.sps_infer_scaling_list_flag)
    {
        // The lists are taken from the SPS of another layer, so no list data follows.
        sps.sps_scaling_list_ref_layer_id = reader.GetBits<uint8_t>(6);
        return;
    }
    // Scaling that is enabled without data of its own means the default lists of the standard.
    sps.sps_scaling_list_data_present_flag = reader.GetBit();
    if (sps.sps_scaling_list_data_present_flag)
        sps.scaling_list.Decode(reader);
}

void Append(H26xBitstreamBuilder& builder, const HEVC_SPS& sps)
{
    builder.AppendBit(sps.sps_scaling_list_data_present_flag);
    if (sps.sps_scaling_list_data_present_flag)
        sps.scaling_list.Append(builder);
}

} // namespace Scaling

namespace PCM {

void Decode(BitsReader& reader, HEVC_SPS& sps)
{
    // The PCM depth may not exceed the depth of the decoded samples, so PictureFormat has to run
    // first. For 8-bit video the bound is Below(8), which allows coded values 0 to 7 and thus
    // depths of 1 to 8 bits.
    sps.pcm_sample_bit_depth_luma_minus1 =
        ReadBits(reader, 4, Below(sps.bit_depth_luma_minus8 + 8), "pcm_sample_bit_depth_luma_minus1 out of range");
    sps.pcm_sample_bit_depth_chroma_minus1 =
        ReadBits(reader, 4, Below(sps.bit_depth_chroma_minus8 + 8), "pcm_sample_bit_depth_chroma_minus1 out of range");
    sps.log2_min_pcm_luma_coding_block_size_minus3 = reader.GetUEGolomb();
    sps.log2_diff_max_min_pcm_luma_coding_block_size = reader.GetUEGolomb();
    sps.pcm_loop_filter_disabled_flag = reader.GetBit();
}

void Append(H26xBitstreamBuilder& builder, const HEVC_SPS& sps)
{
    // Both depths have a fixed width of 4 bits, unlike the block sizes below, which are Exp-Golomb
    // codes.
    builder.AppendU64(sps.pcm_sample_bit_depth_luma_minus1, 4);
    builder.AppendU64(sps.pcm_sample_bit_depth_chroma_minus1, 4);
    builder.AppendUEGolomb(sps.log2_min_pcm_luma_coding_block_size_minus3);
    builder.AppendUEGolomb(sps.log2_diff_max_min_pcm_luma_coding_block_size);
    builder.AppendBit(sps.pcm_loop_filter_disabled_flag);
}

} // namespace PCM

namespace ReferencePictures {

void Decode(BitsReader& reader, HEVC_SPS& sps)
{
    // The count must be in the record before the loop starts, because the Decode of each set reads
    // it from there.
    sps.num_short_term_ref_pic_sets =
        ReadUE<uint8_t>(reader, AtMost(HEVC_SPS::MAX_SHORT_TERM_REF_PIC_SETS), "Too many short term RPS");
    // The sets are decoded in place and in rising order: a set finds its index by its address, and
    // it may be predicted from the one before it.
    for (size_t i = 0; i < sps.num_short_term_ref_pic_sets; ++i)
        sps.st_ref_pic_set[i].Decode(reader, sps);

    sps.long_term_ref_pics_present_flag = reader.GetBit();
    if (!sps.long_term_ref_pics_present_flag)
        return;
    sps.num_long_term_ref_pics_sps =
        ReadUE<uint8_t>(reader, AtMost(HEVC_SPS::MAX_LONG_TERM_REF_PICS), "Too many long term ref pics");
    for (size_t i = 0; i < sps.num_long_term_ref_pics_sps; ++i)
    {
        // The standard gives this field log2_max_pic_order_cnt_lsb_minus4 + 4 bits, so a value of
        // 2 there means 6 bits here. That element must already have been read.
        sps.lt_ref_pic_poc_lsb_sps[i] = reader.GetBits<uint16_t>(sps.GetPocLsbBits());
        sps.used_by_curr_pic_lt_sps_flag[i] = reader.GetBit();
    }
}

void Append(H26xBitstreamBuilder& builder, const HEVC_SPS& sps)
{
    WriteUE(builder, sps.num_short_term_ref_pic_sets, AtMost(HEVC_SPS::MAX_SHORT_TERM_REF_PIC_SETS),
            "Too many short term RPS");
    // The sets must be written from within this SPS. A copy would be taken for a slice header set
    // and get a different syntax.
    for (size_t i = 0; i < sps.num_short_term_ref_pic_sets; ++i)
        sps.st_ref_pic_set[i].Append(builder, sps);

    builder.AppendBit(sps.long_term_ref_pics_present_flag);
    if (!sps.long_term_ref_pics_present_flag)
        return;
    WriteUE(builder, sps.num_long_term_ref_pics_sps, AtMost(HEVC_SPS::MAX_LONG_TERM_REF_PICS),
            "Too many long term ref pics");
    for (size_t i = 0; i < sps.num_long_term_ref_pics_sps; ++i)
    {
        builder.AppendU64(sps.lt_ref_pic_poc_lsb_sps[i], sps.GetPocLsbBits());
        builder.AppendBit(sps.used_by_curr_pic_lt_sps_flag[i]);
    }
}

} // namespace ReferencePictures

} // namespace

// A failure throws and leaves the record partly filled, so decode into a new record, as
// HEVC_PS::AddNALU does, if an older one must survive.
void HEVC_SPS::Decode(Nalu unit, const HEVC_PS& store)
{
    *this = {};
    // The emulation prevention bytes have to go before parsing, because they are not part of the
    // syntax and would shift the fields behind them.
    BitsReader reader(NALUToRBSP(unit));
    const auto header = HEVCNALUHeader::Read(reader);
    Require(header.nal_unit_type == HEVC_NALU_SPS, "NALU is not a SPS");
    // The standard forbids 0 here, since the temporal id is this value less one.
    Require(header.nuh_temporal_id_plus1 > 0, "nuh_temporal_id_plus1 out of range");

    sps_video_parameter_set_id = reader.GetBits<uint8_t>(4);
    // The VPS is needed at once, for the sub-layer limits that come before even the id of this
    // SPS.
    const auto vps = store.FindVPS(sps_video_parameter_set_id);
    Require(vps != nullptr, "invalid sps_video_parameter_set_id in sps");
    SubLayers::Decode(reader, *this, *vps, header.nuh_layer_id);
    sps_seq_parameter_set_id =
        ReadUE<uint8_t>(reader, Below(HEVC_MAX_SPS_COUNT), "sps_seq_parameter_set_id out of range");
    PictureFormat::Decode(reader, *this);
    log2_max_pic_order_cnt_lsb_minus4 =
        ReadUE<uint8_t>(reader, AtMost(12), "log2_max_pic_order_cnt_lsb_minus4 out of range (0-12)");
    // The multi-layer form carries no ordering information, so these arrays keep the zeros of the
    // reset.
    if (!IsMultiLayerForm())
        SubLayerOrdering::Decode(reader, *this);
    BlockSizes::Decode(reader, *this);
    scaling_list_enabled_flag = reader.GetBit();
    if (scaling_list_enabled_flag)
        Scaling::Decode(reader, *this);
    amp_enabled_flag = reader.GetBit();
    sample_adaptive_offset_enabled_flag = reader.GetBit();
    pcm_enabled_flag = reader.GetBit();
    if (pcm_enabled_flag)
        PCM::Decode(reader, *this);
    ReferencePictures::Decode(reader, *this);
    sps_temporal_mvp_enabled_flag = reader.GetBit();
    strong_intra_smoothing_enabled_flag = reader.GetBit();
    vui_parameters_present_flag = reader.GetBit();
    // The VUI gets the sub-layer count because its hypothetical decoder parameters are coded for
    // each sub-layer.
    if (vui_parameters_present_flag)
        vui.Decode(reader, sps_max_sub_layers_minus1);
    sps_extension_present_flag = reader.GetBit();
    if (sps_extension_present_flag)
        HEVCSPSExtensions::Decode(reader, *this);
}

// Writes the sections in the same order and under the same flags as Decode. A field added to one
// of the two must be added to the other at the same place, or the fields behind it are misread.
void HEVC_SPS::Append(H26xBitstreamBuilder& builder) const
{
    // Opens the unit that FinishNALU closes. The fields between the two calls make up its payload.
    builder.BeginNALU(HEVC_NALU_SPS);
    builder.AppendU64(sps_video_parameter_set_id, 4);
    SubLayers::Append(builder, *this);
    builder.AppendUEGolomb(sps_seq_parameter_set_id);
    PictureFormat::Append(builder, *this);
    builder.AppendUEGolomb(log2_max_pic_order_cnt_lsb_minus4);
    SubLayerOrdering::Append(builder, *this);
    BlockSizes::Append(builder, *this);
    builder.AppendBit(scaling_list_enabled_flag);
    if (scaling_list_enabled_flag)
        Scaling::Append(builder, *this);
    builder.AppendBit(amp_enabled_flag);
    builder.AppendBit(sample_adaptive_offset_enabled_flag);
    builder.AppendBit(pcm_enabled_flag);
    if (pcm_enabled_flag)
        PCM::Append(builder, *this);
    ReferencePictures::Append(builder, *this);
    builder.AppendBit(sps_temporal_mvp_enabled_flag);
    builder.AppendBit(strong_intra_smoothing_enabled_flag);
    builder.AppendBit(vui_parameters_present_flag);
    if (vui_parameters_present_flag)
        vui.Append(builder, sps_max_sub_layers_minus1);
    builder.AppendBit(sps_extension_present_flag);
    if (sps_extension_present_flag)
        HEVCSPSExtensions::Append(builder, *this);
    builder.FinishNALU();
}

PictureSize HEVC_SPS::GetCroppedPictureSize() const
{
    // Table 6-1.
    const uint32_t SubWidthC = chroma_format_idc == 1 || chroma_format_idc == 2 ? 2 : 1;
    // Only 4:2:0 halves the chroma height, while the width is halved for 4:2:2 as well. Monochrome
    // and 4:4:4 count in single luma samples.
    const uint32_t SubHeightC = chroma_format_idc == 1 ? 2 : 1;

    // For a 4:2:0 picture of 1920x1088 with a bottom offset of 4, rows is 4 * 2 = 8, which leaves
    // 1920x1080.
    const uint32_t columns = (conf_win_left_offset + conf_win_right_offset) * SubWidthC;
    const uint32_t rows = (conf_win_top_offset + conf_win_bottom_offset) * SubHeightC;
    return GetPictureSize().Cropped(columns, rows);
}

Conf::ColorSpace HEVC_SPS::GetColorSpace() const
{
    // Without VUI the stream says nothing about its colours, so a default-constructed value is
    // returned.
    return vui_parameters_present_flag ? vui.header.GetColorSpace() : Conf::ColorSpace{};
}

uint32_t HEVC_SPS::GetMaxNumReorderPics() const
{
    // The entry of the highest sub-layer applies when the whole stream is decoded. The cap keeps
    // the result within the largest picture buffer even for a record that did not come from
    // Decode.
    return std::min(sps_max_num_reorder_pics[sps_max_sub_layers_minus1], HEVC_MAX_DPB_SIZE);
}

} // namespace Ostrel::Proc::CodecParsers
