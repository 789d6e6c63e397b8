/*
 * Translates between the bits of an H.264 slice header and a record of its fields. DecodeHeader
 * and AppendHeader run matching sequences of steps, in bitstream order and under the same
 * conditions, so a change to one side needs its counterpart. Early fields steer later ones: the
 * slice type, nal_ref_idc and the two parameter sets decide which fields are present and how wide
 * some are. The parameter sets therefore have to be in the store before a slice is decoded.
 */
#include "Proc/CodecParsers/H264CodecParams/SliceHeader.h"

#include "Proc/CodecParsers/CheckedWrites.h"

#include <algorithm>
#include <bit>

namespace Ostrel::Proc::CodecParsers {
namespace {

// How much of a unit is unescaped to read its header. Only a non-IDR reference slice can carry a list
// of marking operations.
constexpr size_t SHORT_HEADER_BYTES = 60;
constexpr size_t LONG_HEADER_BYTES = 1000;

// The luma QP runs from -6 * bit_depth_luma_minus8 to 51, and a delta can at most cross that whole
// span in either direction. 8-bit video gives -51 to 51, 10-bit video -63 to 63.
Range SliceQPDeltaRange(const H264_SPS& sps)
{
    const int span = 51 + 6 * sps.bit_depth_luma_minus8;
    return Between(-span, span);
}

// Equation 7-35.
size_t SliceGroupChangeCycleBits(const H264_SPS& sps, const H264_PPS& pps)
{
    // The division rounds up so that a last partial cycle counts: 15 map units at a rate of 2 give
    // 8, which takes 4 bits, where a truncated 7 would take 3 and misplace what follows the
    // header.
    const uint32_t changeRate = pps.slice_group_change_rate_minus1 + 1;
    return std::bit_width((sps.GetPicSizeInMapUnits() + changeRate - 1) / changeRate);
}

} // namespace

std::shared_ptr<H264SliceHeader> H264SliceHeader::Create(const H264_PS& store, Nalu unit)
{
    if (!IsH264VCL(GetH264NALUType(unit)))
        return nullptr;
    auto header = std::make_shared<H264SliceHeader>();
    header->Decode(unit, store);
    return header;
}

void H264SliceHeader::Decode(Nalu unit, const H264_PS& store)
{
    *this = {};
    BitsReader escaped(unit);
    // The NAL unit header can be read before unescaping, since an escape byte needs two zero bytes
    // in front of it.
    const auto nal = H264NALUHeader::Read(escaped);
    const bool isShort = nal.nal_unit_type == H264_NALU_IDR || nal.nal_ref_idc == 0;
    const size_t prefix = std::min(unit.size(), isShort ? SHORT_HEADER_BYTES : LONG_HEADER_BYTES);

    BitsReader reader(NALUToRBSP(WithoutClosingEscape(unit.first(prefix))));
    DecodeHeader(reader, store);
}

void H264SliceHeader::DecodeHeader(BitsReader& reader, const H264_PS& store)
{
    const auto nal = H264NALUHeader::Read(reader);
    nal_ref_idc = nal.nal_ref_idc;
    nal_unit_type = nal.nal_unit_type;
    Require(IsH264VCL(nal.nal_unit_type), "NALU is not a Slice");

    first_mb_in_slice = ReadUE(reader, Below(H264_MAX_MACROBLOCKS), "first_mb_in_slice out of range");
    slice_type = reader.GetUEGolomb();
    Require(IsIntra() || !IsIDR(), "invalid slice tipe in header");
    pps = store.FindPPS(ReadUE(reader, AtMost(H264_PPS::MAX_ID), "pic_parameter_set_id out of range"));
    Require(pps != nullptr, "invalid pic_parameter_set_id in slice header");
    // The slice names just a PPS, and the PPS names the SPS, so this order is fixed. Both are
    // needed from here on, for field widths and conditions.
    sps = store.FindSPS(pps->seq_parameter_set_id);
    Require(sps != nullptr, "invalid seq_parameter_set_id in pps");

    DecodePictureIdentity(reader);
    if (IsBipredictive())
        direct_spatial_mv_pred_flag = reader.GetBit();
    if (!IsIntra())
    {
        DecodeReferenceCounts(reader);
        DecodeRefPicListModification(reader);
    }
    if (HasPredWeightTable())
        DecodePredWeightTable(reader);
    if (nal_ref_idc != 0)
        DecodeRefPicMarking(reader);
    if (pps->entropy_coding_mode_flag && !IsIntra())
        cabac_init_idc = ReadUE(reader, AtMost(2), "cabac_init_idc out of range");
    DecodeQuantiserAndFilter(reader);
    if (pps->HasChangingSliceGroups())
        slice_group_change_cycle = reader.GetBits<uint32_t>(SliceGroupChangeCycleBits(*sps, *pps));
}

// Writes as it checks, so a value refused midway leaves the unit begun in the builder.
void H264SliceHeader::AppendHeader(H26xBitstreamBuilder& builder) const
{
    RequireParameterSets();
    builder.BeginNALU(static_cast<int32_t>(nal_unit_type), nal_ref_idc);

    WriteUE(builder, first_mb_in_slice, Below(H264_MAX_MACROBLOCKS), "first_mb_in_slice out of range");
    builder.AppendUEGolomb(slice_type);
    Require(IsIntra() || !IsIDR(), "invalid slice tipe in header");
    builder.AppendUEGolomb(pps->pic_parameter_set_id);

    AppendPictureIdentity(builder);
    if (IsBipredictive())
        builder.AppendBit(direct_spatial_mv_pred_flag);
    if (!IsIntra())
    {
        AppendReferenceCounts(builder);
        AppendRefPicListModification(builder);
    }
    if (HasPredWeightTable())
        AppendPredWeightTable(builder);
    if (nal_ref_idc != 0)
        AppendRefPicMarking(builder);
    if (pps->entropy_coding_mode_flag && !IsIntra())
        WriteUE(builder, cabac_init_idc, AtMost(2), "cabac_init_idc out of range");
    AppendQuantiserAndFilter(builder);
    if (pps->HasChangingSliceGroups())
        builder.AppendU64(slice_group_change_cycle, SliceGroupChangeCycleBits(*sps, *pps));
}

// The Append methods follow both pointers without a test of their own, and a fresh record has
// neither.
void H264SliceHeader::RequireParameterSets() const
{
    Require(sps && pps, "Slice header has no SPS or PPS");
}

void H264SliceHeader::DecodePictureIdentity(BitsReader& reader)
{
    if (sps->separate_colour_plane_flag)
        colour_plane_id = reader.GetBits<uint8_t>(2);
    // The SPS sets the width: a log2_max_frame_num_minus4 of 0 means 4 bits, and 12 means 16,
    // which just fills the field's uint16_t.
    frame_num = reader.GetBits<uint16_t>(sps->log2_max_frame_num_minus4 + 4);
    if (!sps->frame_mbs_only_flag)
    {
        // Has to be known before HasBottomFieldOrder is asked below, as a single field carries no
        // delta for a bottom field. Stays 0 in frame-only streams.
        field_pic_flag = reader.GetBit();
        if (field_pic_flag)
            bottom_field_flag = reader.GetBit();
    }
    if (IsIDR())
        idr_pic_id = reader.GetUEGolomb();
    // Type 2 matches neither branch: its picture order follows from frame_num and nothing is sent.
    if (sps->pic_order_cnt_type == 0)
    {
        pic_order_cnt_lsb = reader.GetBits<uint16_t>(sps->log2_max_pic_order_cnt_lsb_minus4 + 4);
        if (HasBottomFieldOrder())
            delta_pic_order_cnt_bottom = reader.GetSEGolomb();
    }
    else if (sps->pic_order_cnt_type == 1 && !sps->delta_pic_order_always_zero_flag)
    {
        delta_pic_order_cnt[0] = reader.GetSEGolomb();
        if (HasBottomFieldOrder())
            delta_pic_order_cnt[1] = reader.GetSEGolomb();
    }
    if (pps->redundant_pic_cnt_present_flag)
        redundant_pic_cnt = reader.GetUEGolomb();
}

void H264SliceHeader::AppendPictureIdentity(H26xBitstreamBuilder& builder) const
{
    if (sps->separate_colour_plane_flag)
        builder.AppendU64(colour_plane_id, 2);
    // AppendU64 keeps the low bits, so the value has to fit its width: with 4 bits, a frame_num of
    // 17 would go out as 1.
    builder.AppendU64(frame_num, sps->log2_max_frame_num_minus4 + 4);
    if (!sps->frame_mbs_only_flag)
    {
        builder.AppendBit(field_pic_flag);
        if (field_pic_flag)
            builder.AppendBit(bottom_field_flag);
    }
    if (IsIDR())
        builder.AppendUEGolomb(idr_pic_id);
    if (sps->pic_order_cnt_type == 0)
    {
        builder.AppendU64(pic_order_cnt_lsb, sps->log2_max_pic_order_cnt_lsb_minus4 + 4);
        if (HasBottomFieldOrder())
            builder.AppendSEGolomb(delta_pic_order_cnt_bottom);
    }
    else if (sps->pic_order_cnt_type == 1 && !sps->delta_pic_order_always_zero_flag)
    {
        builder.AppendSEGolomb(delta_pic_order_cnt[0]);
        if (HasBottomFieldOrder())
            builder.AppendSEGolomb(delta_pic_order_cnt[1]);
    }
    if (pps->redundant_pic_cnt_present_flag)
        builder.AppendUEGolomb(redundant_pic_cnt);
}

void H264SliceHeader::DecodeReferenceCounts(BitsReader& reader)
{
    num_ref_idx_active_override_flag = reader.GetBit();
    if (!num_ref_idx_active_override_flag)
    {
        // Both counts are filled in even for a P slice, which has no use for list 1. With the
        // override, a P slice leaves the second count at 0.
        num_ref_idx_l0_active_minus1 = pps->num_ref_idx_l0_default_active_minus1;
        num_ref_idx_l1_active_minus1 = pps->num_ref_idx_l1_default_active_minus1;
        return;
    }
    // Limits the counts to what the arrays of H264PredWeightTable can index.
    const Range range = Below(H264_MAX_REFERENCES);
    num_ref_idx_l0_active_minus1 = ReadUE(reader, range, "num_ref_idx_l0_active_minus1 out of range");
    if (IsBipredictive())
        num_ref_idx_l1_active_minus1 = ReadUE(reader, range, "num_ref_idx_l1_active_minus1 out of range");
}

void H264SliceHeader::AppendReferenceCounts(H26xBitstreamBuilder& builder) const
{
    // Without the flag the counts are not written and a reader takes the PPS defaults, so whoever
    // changes a count must set the flag too.
    builder.AppendBit(num_ref_idx_active_override_flag);
    if (num_ref_idx_active_override_flag)
    {
        builder.AppendUEGolomb(num_ref_idx_l0_active_minus1);
        if (IsBipredictive())
            builder.AppendUEGolomb(num_ref_idx_l1_active_minus1);
    }

    // Written or not, the counts say how far the modifications and the weights are indexed.
    Require(num_ref_idx_l0_active_minus1 < H264_MAX_REFERENCES, "num_ref_idx_l0_active_minus1 out of range");
    Require(num_ref_idx_l1_active_minus1 < H264_MAX_REFERENCES || !IsBipredictive(),
            "num_ref_idx_l1_active_minus1 out of range");
}

void H264SliceHeader::DecodeQuantiserAndFilter(BitsReader& reader)
{
    slice_qp_delta = ReadSE(reader, SliceQPDeltaRange(*sps), "slice_qp_delta out of range");
    if (GetKind() == H264_SLICE_SP)
        sp_for_switch_flag = reader.GetBit();
    if (GetKind() == H264_SLICE_SP || GetKind() == H264_SLICE_SI)
        slice_qs_delta = ReadSE(reader, Between(-51, 51), "slice_qs_delta out of range");
    if (pps->deblocking_filter_control_present_flag)
    {
        disable_deblocking_filter_idc = ReadUE(reader, AtMost(2), "disable_deblocking_filter_idc out of range");
        // 1 switches the filter off, which leaves nothing to offset. The offsets are stored
        // halved, so -6 to 6 stands for -12 to 12.
        if (disable_deblocking_filter_idc != 1)
        {
            slice_alpha_c0_offset_div2 = ReadSE(reader, Between(-6, 6), "slice_alpha_c0_offset_div2 out of range");
            slice_beta_offset_div2 = ReadSE(reader, Between(-6, 6), "slice_beta_offset_div2 out of range");
        }
    }
}

// Fields whose condition fails are dropped silently: without the PPS control flag, a
// disable_deblocking_filter_idc of 1 is not written and reads back as 0.
void H264SliceHeader::AppendQuantiserAndFilter(H26xBitstreamBuilder& builder) const
{
    WriteSE(builder, slice_qp_delta, SliceQPDeltaRange(*sps), "slice_qp_delta out of range");
    if (GetKind() == H264_SLICE_SP)
        builder.AppendBit(sp_for_switch_flag);
    if (GetKind() == H264_SLICE_SP || GetKind() == H264_SLICE_SI)
        WriteSE(builder, slice_qs_delta, Between(-51, 51), "slice_qs_delta out of range");
    if (pps->deblocking_filter_control_present_flag)
    {
        WriteUE(builder, disable_deblocking_filter_idc, AtMost(2), "disable_deblocking_filter_idc out of range");
        if (disable_deblocking_filter_idc != 1)
        {
            WriteSE(builder, slice_alpha_c0_offset_div2, Between(-6, 6), "slice_alpha_c0_offset_div2 out of range");
            WriteSE(builder, slice_beta_offset_div2, Between(-6, 6), "slice_beta_offset_div2 out of range");
        }
    }
}

} // namespace Ostrel::Proc::CodecParsers
