/*
 * Parses the start of an HEVC slice segment header, up to the collocated picture index; what
 * follows, such as weights and QP, is left unread. The PPS that the header names, and the SPS that
 * this PPS names, decide which fields are present and how wide they are, so both are looked up in
 * the store first. Decode resets the record, then hands the reader to the helpers in stream order.
 * Absent fields keep their reset values unless another default applies. Reference pictures come
 * before inter prediction, which needs to know how many are available.
 */
#include "Proc/CodecParsers/HEVCCodecParams/SliceHeader.h"

#include "Proc/CodecParsers/CheckedReads.h"
#include "Proc/CodecParsers/HEVCCodecParams/NALUnit.h"
#include "Proc/CodecParsers/HEVCCodecParams/ParameterSets.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace Ostrel::Proc::CodecParsers {
namespace {

// Enough for any real header, and it spares unescaping the slice data.
constexpr size_t MAX_HEADER_BYTES = 1000;

// The width of an index into `count` things: Ceil(Log2(count)), and at least 1.
size_t IndexBits(uint32_t count)
{
    // A count of 5 has indices up to 4 and takes 3 bits; a count of 1 would give 0 bits and is
    // raised to 1. The count must not be 0, as the subtraction would wrap round and give 32.
    return std::max<size_t>(1, std::bit_width(count - 1));
}

uint32_t ReadIndex(BitsReader& reader, uint32_t count, const Message& message)
{
    // The field can hold more than the count allows: 3 bits for 5 candidates reach 7, so 5 to 7
    // are refused before they can index an array.
    return ReadBits(reader, IndexBits(count), Below(count), message);
}

// Equations 7-10 to 7-19. CtbLog2SizeY must be below 32.
uint32_t GetPicSizeInCtbsY(const HEVC_SPS& sps)
{
    const uint32_t CtbSizeY = 1U << sps.GetCtbLog2SizeY();
    // Rounds up, since a partly covered block at the right or bottom edge is coded too. With 64x64
    // blocks, 1920x1080 gives 30 by 17, or 510.
    const uint32_t PicWidthInCtbsY = (sps.pic_width_in_luma_samples + CtbSizeY - 1) / CtbSizeY;
    const uint32_t PicHeightInCtbsY = (sps.pic_height_in_luma_samples + CtbSizeY - 1) / CtbSizeY;
    return PicWidthInCtbsY * PicHeightInCtbsY;
}

// Equation 7-55. The flags past the end of each list are 0.
uint32_t GetNumPicTotalCurr(const HEVCSliceHeader& slice, const HEVC_PPS& pps)
{
    return std::ranges::count(slice.st_ref_pic_set.used_by_curr_pic_s0_flag, 1) +
           std::ranges::count(slice.st_ref_pic_set.used_by_curr_pic_s1_flag, 1) +
           std::ranges::count(slice.used_by_curr_pic_lt_flag, 1) + pps.pps_curr_pic_ref_enabled_flag;
}

// TwoVersionsOfCurrDecPicFlag: a picture that refers to itself is kept before and after the loop filters.
bool KeepsTwoVersionsOfCurrentPicture(const HEVC_SPS& sps, const HEVC_PPS& pps)
{
    return pps.pps_curr_pic_ref_enabled_flag &&
           (sps.sample_adaptive_offset_enabled_flag || !pps.pps_deblocking_filter_disabled_flag ||
            pps.deblocking_filter_override_enabled_flag);
}

namespace SegmentAddress {

void Decode(BitsReader& reader, HEVCSliceHeader& slice, const HEVC_SPS& sps, const HEVC_PPS& pps)
{
    // Must come before GetPicSizeInCtbsY, whose shift is undefined for 32 or more.
    Require(sps.GetCtbLog2SizeY() < std::numeric_limits<uint32_t>::digits, "CtbLog2SizeY out of range");
    // The first segment starts at address 0 and cannot be dependent, so neither field is coded and
    // both stay as reset.
    if (slice.first_slice_segment_in_pic_flag)
        return;

    if (pps.dependent_slice_segments_enabled_flag)
        slice.dependent_slice_segment_flag = reader.GetBit();
    const uint32_t PicSizeInCtbsY = GetPicSizeInCtbsY(sps);
    slice.slice_segment_address = reader.GetBits<uint32_t>(IndexBits(PicSizeInCtbsY));
    Require(slice.slice_segment_address < PicSizeInCtbsY, "slice_segment_address out of range");
}

} // namespace SegmentAddress

namespace LongTermPictures {

// `room` is what the short-term pictures leave of the picture buffer; below 0 it admits no slice.
void Decode(BitsReader& reader, HEVCSliceHeader& slice, const HEVC_SPS& sps, int room)
{
    if (sps.num_long_term_ref_pics_sps > 0)
    {
        const uint8_t most = std::min(static_cast<uint8_t>(room), sps.num_long_term_ref_pics_sps);
        slice.num_long_term_sps = ReadUE<uint8_t>(reader, AtMost(most), "num_long_term_sps out of range");
    }
    // Both counts share the room: with 5 places and 2 pictures taken from the SPS, at most 3 more
    // can be coded here.
    slice.num_long_term_pics =
        ReadUE<uint8_t>(reader, AtMost(room - slice.num_long_term_sps), "num_long_term_pics out of range");

    for (int i = 0; i < slice.num_long_term_sps + slice.num_long_term_pics; ++i)
    {
        // Candidates from the SPS come first, then the pictures coded in full. Both end up in the
        // same arrays, so GetNumPicTotalCurr need not tell them apart.
        if (i < slice.num_long_term_sps)
        {
            if (sps.num_long_term_ref_pics_sps > 1)
                slice.lt_idx_sps[i] = ReadIndex(reader, sps.num_long_term_ref_pics_sps, "lt_idx_sps out of range");
            slice.poc_lsb_lt[i] = sps.lt_ref_pic_poc_lsb_sps[slice.lt_idx_sps[i]];
            slice.used_by_curr_pic_lt_flag[i] = sps.used_by_curr_pic_lt_sps_flag[slice.lt_idx_sps[i]];
        }
        else
        {
            slice.poc_lsb_lt[i] = reader.GetBits<uint16_t>(sps.GetPocLsbBits());
            slice.used_by_curr_pic_lt_flag[i] = reader.GetBit();
        }
        slice.delta_poc_msb_present_flag[i] = reader.GetBit();
        if (slice.delta_poc_msb_present_flag[i])
            slice.delta_poc_msb_cycle_lt[i] = reader.GetUEGolomb();
    }
}

} // namespace LongTermPictures

namespace ReferencePictures {

void Decode(BitsReader& reader, HEVCSliceHeader& slice, const HEVC_SPS& sps, const HEVC_PPS& pps)
{
    slice.short_term_ref_pic_set_sps_flag = reader.GetBit();
    if (slice.short_term_ref_pic_set_sps_flag)
    {
        // With one set to choose from, no index is coded and the reset value picks the first.
        if (sps.num_short_term_ref_pic_sets > 1)
        {
            slice.short_term_ref_pic_set_idx =
                ReadIndex(reader, sps.num_short_term_ref_pic_sets, "short_term_ref_pic_set_idx out of range");
        }
        slice.st_ref_pic_set = sps.st_ref_pic_set[slice.short_term_ref_pic_set_idx];
    }
    else
    {
        slice.st_ref_pic_set.Decode(reader, sps);
    }

    // One place is for the current picture. A short-term set of 3 leaves HEVC_MAX_DPB_SIZE - 4 for
    // long-term pictures.
    int room = HEVC_MAX_DPB_SIZE - 1 - slice.st_ref_pic_set.GetNumDeltaPocs();
    if (KeepsTwoVersionsOfCurrentPicture(sps, pps))
    {
        Require(room >= 1, "Invalid stream: short-term ref pic set contains too many pictures to use with current "
                           "picture reference enabled");
        --room;
    }
    if (sps.long_term_ref_pics_present_flag)
        LongTermPictures::Decode(reader, slice, sps, room);
}

} // namespace ReferencePictures

// ref_pic_lists_modification(), 7.3.6.2.
namespace ListModification {

void Decode(BitsReader& reader, HEVCSliceHeader& slice, uint32_t NumPicTotalCurr)
{
    // The caller has already bounded both counts by HEVC_MAX_ACTIVE_REFS, and calls only with two
    // or more candidates.
    slice.ref_pic_list_modification_flag_l0 = reader.GetBit();
    if (slice.ref_pic_list_modification_flag_l0)
    {
        for (size_t i = 0; i <= slice.num_ref_idx_l0_active_minus1; ++i)
            slice.list_entry_l0[i] = ReadIndex(reader, NumPicTotalCurr, "list_entry_l0 out of range");
    }
    if (slice.slice_type == HEVC_SLICE_B)
        slice.ref_pic_list_modification_flag_l1 = reader.GetBit();
    // Stays as reset for a P slice, which has no second list, so the entries are skipped too.
    if (slice.ref_pic_list_modification_flag_l1)
    {
        for (size_t i = 0; i <= slice.num_ref_idx_l1_active_minus1; ++i)
            slice.list_entry_l1[i] = ReadIndex(reader, NumPicTotalCurr, "list_entry_l1 out of range");
    }
}

} // namespace ListModification

namespace InterPrediction {

void Decode(BitsReader& reader, HEVCSliceHeader& slice, const HEVC_PPS& pps, uint32_t NumPicTotalCurr)
{
    Require(NumPicTotalCurr > 0, "Zero refs for a frame with P or B slices");
    const bool isB = slice.slice_type == HEVC_SLICE_B;

    // The PPS defaults go in first, then the override replaces them. A P slice replaces the count
    // of list 0 alone and keeps the default for list 1.
    slice.num_ref_idx_l0_active_minus1 = pps.num_ref_idx_l0_default_active_minus1;
    slice.num_ref_idx_l1_active_minus1 = pps.num_ref_idx_l1_default_active_minus1;
    slice.num_ref_idx_active_override_flag = reader.GetBit();
    if (slice.num_ref_idx_active_override_flag)
    {
        slice.num_ref_idx_l0_active_minus1 = reader.GetUEGolomb();
        if (isB)
            slice.num_ref_idx_l1_active_minus1 = reader.GetUEGolomb();
    }
    Require(std::max(slice.num_ref_idx_l0_active_minus1, slice.num_ref_idx_l1_active_minus1) < HEVC_MAX_ACTIVE_REFS,
            "Too many refs");

    if (pps.lists_modification_present_flag && NumPicTotalCurr > 1)
        ListModification::Decode(reader, slice, NumPicTotalCurr);
    if (isB)
        slice.mvd_l1_zero_flag = reader.GetBit();
    if (pps.cabac_init_present_flag)
        slice.cabac_init_flag = reader.GetBit();
    if (slice.slice_temporal_mvp_enabled_flag)
    {
        slice.collocated_from_l0_flag = isB ? reader.GetBit() : 1;
        const uint8_t lastIndex =
            slice.collocated_from_l0_flag ? slice.num_ref_idx_l0_active_minus1 : slice.num_ref_idx_l1_active_minus1;
        // The count less one is also the last index. A list of one entry leaves nothing to choose,
        // so no index is coded.
        if (lastIndex > 0)
            slice.collocated_ref_idx = ReadUE<uint8_t>(reader, AtMost(lastIndex), "collocated_ref_idx out of range");
    }
}

} // namespace InterPrediction

} // namespace

std::shared_ptr<HEVCSliceHeader> HEVCSliceHeader::Create(const HEVC_PS& store, Nalu unit)
{
    if (!HevcVclNalTypes.contains(GetHEVCNALUType(unit)))
        return nullptr;
    auto header = std::make_shared<HEVCSliceHeader>();
    header->Decode(unit, store);
    return header;
}

void HEVCSliceHeader::Decode(Nalu unit, const HEVC_PS& store)
{
    *this = {};
    const int nal_unit_type = GetHEVCNALUType(unit);
    Require(HevcVclNalTypes.contains(nal_unit_type), "NALU is not a Slice");
    // Emulation prevention bytes are removed before any bit is read, as they would shift the
    // fields after them.
    BitsReader reader(NALUToRBSP(unit.first(std::min(unit.size(), MAX_HEADER_BYTES))));
    reader.SkipBits(16); // nal_unit_header()

    first_slice_segment_in_pic_flag = reader.GetBit();
    if (IsHEVCIRAP(nal_unit_type))
        no_output_of_prior_pics_flag = reader.GetBit();
    slice_pic_parameter_set_id = ReadUE(reader, Below(HEVC_MAX_PPS_COUNT), "slice_pic_parameter_set_id out of range");
    const auto pps = store.FindPPS(slice_pic_parameter_set_id);
    Require(pps != nullptr, "invalid slice_pic_parameter_set_id in slice header");
    const auto sps = store.FindSPS(pps->pps_seq_parameter_set_id);
    Require(sps != nullptr, "invalid pps_seq_parameter_set_id in pps");

    SegmentAddress::Decode(reader, *this, *sps, *pps);
    // A dependent segment takes the remaining fields from the independent segment before it. They
    // are not filled in here, so a user of this record must look them up there.
    if (dependent_slice_segment_flag)
        return;

    for (size_t i = 0; i < pps->num_extra_slice_header_bits; ++i)
        slice_reserved_flag[i] = reader.GetBit();
    slice_type = ReadUE<uint8_t>(reader, AtMost(HEVC_SLICE_I), "slice_type out of range");
    Require(slice_type == HEVC_SLICE_I || !IsHEVCIRAP(nal_unit_type) || pps->pps_curr_pic_ref_enabled_flag,
            "Inter slices in an IRAP frame");
    // Without the PPS flag the bit is not coded and the picture counts as output, so the default
    // is 1 and not the reset value.
    pic_output_flag = pps->output_flag_present_flag ? reader.GetBit() : 1;
    if (sps->separate_colour_plane_flag)
        colour_plane_id = reader.GetBits<uint8_t>(2);

    uint32_t NumPicTotalCurr = 0;
    if (!IsHEVCIDR(nal_unit_type))
    {
        slice_pic_order_cnt_lsb = reader.GetBits<uint16_t>(sps->GetPocLsbBits());
        ReferencePictures::Decode(reader, *this, *sps, *pps);
        // Counts flags that ReferencePictures::Decode has just filled in, so it cannot move ahead
        // of that call.
        NumPicTotalCurr = GetNumPicTotalCurr(*this, *pps);
        if (sps->sps_temporal_mvp_enabled_flag)
            slice_temporal_mvp_enabled_flag = reader.GetBit();
    }
    if (sps->sample_adaptive_offset_enabled_flag)
    {
        slice_sao_luma_flag = reader.GetBit();
        // With separate colour planes a slice holds one plane and is treated as monochrome, so it
        // has no chroma flag.
        if (!sps->separate_colour_plane_flag && sps->chroma_format_idc != 0)
            slice_sao_chroma_flag = reader.GetBit();
    }
    if (slice_type != HEVC_SLICE_I)
        InterPrediction::Decode(reader, *this, *pps, NumPicTotalCurr);
}

} // namespace Ostrel::Proc::CodecParsers
