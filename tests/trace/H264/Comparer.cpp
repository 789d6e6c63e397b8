/*
 * Compares H.264 parameter sets, SEI units and slice headers with the trace, then writes SPSs and
 * slices again and compares the result with the source bytes. Units must arrive in stream order,
 * because a PPS or slice is decoded with the parameter sets stored before it. A set enters the
 * store only after it was decoded and compared and if FFmpeg accepted it; one that only FFmpeg
 * holds is remembered as missed, and units that use it are excepted. Decoder errors that are
 * departures on purpose become named exceptions, and the rest go on to the caller.
 */
#include "trace/H264/Comparer.h"

#include "Proc/CodecParsers/BitsReader.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"
#include "trace/H264/Fields.h"

#include <algorithm>
#include <ranges>
#include <set>
#include <utility>

namespace Ostrel::Test {
namespace H264 {
namespace {

// A bit position. With CABAC, the first alignment bit marks the end of the header; without such a
// bit the header ends with the trace.
size_t EndOfSliceHeader(const TracedUnit& unit)
{
    const auto alignment = std::ranges::find(unit.fields, "cabac_alignment_one_bit", &TracedField::name);
    return alignment != unit.fields.end() ? alignment->position : EndOfTrace(unit);
}

// FFmpeg lets a list have 32 operations, however few references it has.
bool HasMoreModificationsThanReferences(const UnitCheck& check, const H264_PPS& pps)
{
    // Operations that the current list may still have. With two active references, two operations
    // bring this to 0 and a third to -1, which is too many. Value 3 ends the list and costs
    // nothing. The counts are looked up among the open fields, so this must run before the slice
    // header is compared.
    int64_t room = 0;
    for (const TracedField& field : check.Unit().fields)
    {
        if (field.name == "ref_pic_list_modification_flag_l0")
            room = check.Traced("num_ref_idx_l0_active_minus1").value_or(pps.num_ref_idx_l0_default_active_minus1) + 1;
        else if (field.name == "ref_pic_list_modification_flag_l1")
            room = check.Traced("num_ref_idx_l1_active_minus1").value_or(pps.num_ref_idx_l1_default_active_minus1) + 1;
        else if (field.name == "modification_of_pic_nums_idc" && field.value != 3 && --room < 0)
            return true;
    }
    return false;
}

// Whether the trace shows the cause of our refusal to be one that we keep on purpose.
bool IsDeliberate(const std::string& refusal, const UnitCheck& check, const H264SliceHeader& header)
{
    const TracedUnit& unit = check.Unit();
    if (refusal == "Invalid unsigned Exp-Golomb code")
        return HasLongCode(unit);
    // Two absent fields compare equal, so a unit without bit depths is not taken for this case.
    if (refusal == "Different chroma and luma bit depth")
        return check.Traced("bit_depth_luma_minus8") != check.Traced("bit_depth_chroma_minus8");
    // Decoding may have failed before the parameter sets were found. The tests below need them,
    // and they rely on pps being set whenever sps is.
    if (!header.sps)
        return false;
    if (refusal == "reference count overflow")
        return HasMoreModificationsThanReferences(check, *header.pps);
    if (refusal == "long_term_pic_num out of range")
        return Reaches(unit, "long_term_pic_num", header.sps->max_num_ref_frames);
    if (refusal == "long_term_frame_idx out of range")
        return Reaches(unit, "long_term_frame_idx", header.sps->max_num_ref_frames);
    // The limit is the range of picture numbers, which doubles for fields: with
    // log2_max_frame_num_minus4 at 0 it is 16 for a frame and 32 for a field.
    if (refusal == "abs_diff_pic_num_minus1 out of range")
        return Reaches(unit, "abs_diff_pic_num_minus1",
                       16 << (header.sps->log2_max_frame_num_minus4 + check.Traced("field_pic_flag").value_or(0)));
    return false;
}

// Counts the kinds of slices that a run saw, so that a test can tell that its streams hold each kind.
void TallyKinds(UnitCheck& check, const H264SliceHeader& header)
{
    const H264SliceKind kind = header.GetKind();
    if (kind == H264_SLICE_B && header.nal_ref_idc != 0)
        check.Tally("H.264 slices of B pictures that others refer to");
    // For B slices only 1 means explicit weights, as 2 derives them from picture distances; for P
    // and SP slices it is a plain flag.
    if ((kind == H264_SLICE_B && header.pps->weighted_bipred_idc == 1) ||
        ((kind == H264_SLICE_P || kind == H264_SLICE_SP) && header.pps->weighted_pred_flag))
        check.Tally("H.264 slices with explicit weights");
    if (header.first_mb_in_slice > 0)
        check.Tally("H.264 slices after the first of their picture");
    if (header.field_pic_flag)
        check.Tally("H.264 slices of fields");
    else if (header.sps->mb_adaptive_frame_field_flag)
        check.Tally("H.264 slices of frames with field macroblock pairs");
    check.Tally(header.pps->entropy_coding_mode_flag ? "H.264 CABAC slices" : "H.264 CAVLC slices");
}

void RewriteSPS(UnitCheck& check, const H264_SPS& sps)
{
    if (sps.seq_scaling_matrix_present_flag)
        return check.CountException("H.264: an SPS with a scaling matrix is not written");

    // A copy, because the writer's fixed choices are applied to it before the comparison.
    std::vector<uint8_t> expected(check.Unit().bytes.begin(), check.Unit().bytes.end());
    // Sets the first byte to nal_ref_idc 3 with type 7, and looks at what was there: 0x27, with
    // nal_ref_idc 1, counts as a departure, and 0x67 does not.
    if (std::exchange(expected[0], 0x67) != 0x67)
        check.CountException("H.264: an SPS is written with nal_ref_idc 3");
    if (CutAfterTrace(expected, check.Unit()))
        check.CountException("H.264: bytes after the trailing bits of an SPS are not written");

    // With true, the output is compared with escaped bytes as they stand in the unit; the
    // header-only path below passes false and compares unescaped ones.
    H26xBitstreamBuilder builder(true);
    sps.Append(builder);
    CompareWritten(check, "H.264 SPS", builder.GetBytes(), expected);
}

void RewriteSlice(UnitCheck& check, const H264Slice& slice)
{
    const TracedUnit& unit = check.Unit();
    // Only a CABAC slice whose data keeps the escaping rules is written whole. All others go on to
    // the comparison of the header alone.
    if (slice.pps->entropy_coding_mode_flag && !FindForbiddenBytes(unit, true))
    {
        H26xBitstreamBuilder builder(true);
        slice.Append(builder);
        return CompareWritten(check, "H.264 CABAC slices", builder.GetBytes(), unit.bytes);
    }
    if (slice.pps->entropy_coding_mode_flag)
        check.CountException("H.264: of a slice whose data breaks the escaping rules, only the header is written");

    const size_t bits = EndOfSliceHeader(unit);
    std::vector<uint8_t> expected = NALUToRBSP(unit.bytes);
    // Cuts the unescaped unit down to the header and clears the bits that follow it. A header of
    // 37 bits keeps 5 bytes, and the last is masked with 0xF8 to leave 5 bits; a header that ends
    // on a byte boundary is shifted by 0 and keeps its last byte whole.
    expected.resize((bits + 7) / 8);
    expected.back() &= 0xFF << (expected.size() * 8 - bits);

    H26xBitstreamBuilder builder(false);
    slice.AppendHeader(builder);
    // Needed before the size and the bytes are read, or the last, partly filled byte could be
    // missing.
    builder.FlushPendingBits();
    // The bytes alone can't show a missing or surplus zero bit at the end, since the padding is
    // zero too.
    check.Derived("the number of header bits written", static_cast<int64_t>(builder.BitsInBuffer()),
                  static_cast<int64_t>(bits));
    CompareWritten(check, "H.264 slice headers alone", builder.GetBytes(), expected);
}

class StreamComparer : public Comparer
{
public:
    void Compare(UnitCheck& check) override
    {
        const TracedUnit& unit = check.Unit();
        const bool isSlice = IsH264VCL(static_cast<int>(unit.type));
        if (!isSlice && unit.type != H264_NALU_SEI && unit.type != H264_NALU_SPS && unit.type != H264_NALU_PPS)
            return;
        // A tally does not touch the unit, so it is counted here but not compared.
        if (unit.fields.empty())
            return check.Tally("H.264 units that FFmpeg does not read (data partitions, broken unit headers)");

        // Both calls read open fields, so they come before anything that closes them. The set is
        // noted before the early returns, so that one excepted below stays marked as missed.
        const bool usesMissedSet = UsesMissedParameterSet(check);
        NoteParameterSet(check);
        if (usesMissedSet)
            return check.Except("H.264: a unit that refers to an excepted parameter set");
        // For a slice, only a breach within the traced header matters here; one in its data is
        // dealt with when the slice is rewritten.
        if (const auto bit = FindForbiddenBytes(unit, isSlice); bit && (!isSlice || *bit <= EndOfTrace(unit)))
            return check.Except("H.264: a header that breaks the escaping rules");
        // An absent field is unequal to any value, so units without a profile pass.
        if (check.Traced("profile_idc") == H264_PROFILE_HIGH_444)
            return check.Except("H.264: profile 144 carries a chroma format");

        // Declared outside the try block so that the handler can see how far the header was
        // decoded. For other kinds of units it stays without an SPS.
        H264Slice slice;
        try
        {
            CompareUnit(check, slice);
        }
        catch (const BitstreamException& exception)
        {
            const std::string refusal = GetDescription(exception);
            if (!IsDeliberate(refusal, check, slice))
                throw;
            check.Except("H.264: refused with \"" + refusal + '"');
        }
        // Done once for all kinds of units, after their own fields. Following an exception there
        // is nothing left for it to close.
        check.Skip(
            {"forbidden_zero_bit", "nal_ref_idc", "nal_unit_type", "rbsp_stop_one_bit", "rbsp_alignment_zero_bit"});
    }

private:
    // A parameter set that FFmpeg holds counts as missed until we have stored it too.
    void NoteParameterSet(const UnitCheck& check)
    {
        // FFmpeg does not keep a set that it refused, so our lacking it is no difference.
        if (check.Unit().IsRefused())
            return;
        if (check.Unit().type == H264_NALU_SPS)
            m_missedSPS.insert(check.Traced("seq_parameter_set_id"));
        if (check.Unit().type == H264_NALU_PPS)
            m_missedPPS.insert(check.Traced("pic_parameter_set_id"));
    }

    bool UsesMissedParameterSet(const UnitCheck& check) const
    {
        if (check.Unit().type == H264_NALU_PPS)
            return m_missedSPS.contains(check.Traced("seq_parameter_set_id"));
        const auto id = check.Traced("pic_parameter_set_id");
        // A slice names only its PPS, so a missed SPS is found through the stored PPS. Units
        // without a PPS id skip that lookup.
        const auto pps = id ? m_store.FindPPS(*id) : nullptr;
        return m_missedPPS.contains(id) || (pps && m_missedSPS.contains(pps->seq_parameter_set_id));
    }

    void CompareUnit(UnitCheck& check, H264Slice& slice)
    {
        if (check.Unit().type == H264_NALU_SPS)
            CompareSPSUnit(check);
        else if (check.Unit().type == H264_NALU_PPS)
            ComparePPSUnit(check);
        else if (check.Unit().type == H264_NALU_SEI)
            CompareSEIUnit(check);
        else
            CompareSliceUnit(check, slice);
    }

    void CompareSPSUnit(UnitCheck& check)
    {
        H264_SPS sps;
        sps.Decode(check.Unit().bytes);
        CompareSPS(check, sps);
        check.Tally("H.264 SPS");
        // A refused SPS is compared as far as it was traced, but must not replace a stored one
        // that FFmpeg still uses.
        if (check.Unit().IsRefused())
            return;
        m_store.AddNALU(check.Unit().bytes);
        // Only now do both sides hold the set. If decoding threw, the mark stays and later units
        // that need this SPS are excepted.
        m_missedSPS.erase(sps.seq_parameter_set_id);
        RewriteSPS(check, sps);
    }

    void ComparePPSUnit(UnitCheck& check)
    {
        H264_PPS pps;
        pps.Decode(check.Unit().bytes, m_store);
        // The comparison needs the SPS that the PPS names, and the dereference relies on its being
        // in the store.
        ComparePPS(check, pps, *m_store.FindSPS(pps.seq_parameter_set_id));
        check.Tally("H.264 PPS");
        if (check.Unit().IsRefused())
            return;
        m_store.AddNALU(check.Unit().bytes);
        m_missedPPS.erase(pps.pic_parameter_set_id);
    }

    static void CompareSEIUnit(UnitCheck& check)
    {
        H264_SEI sei;
        sei.Decode(check.Unit().bytes);
        CompareSEI(check, sei);
        check.Tally("H.264 SEI units");
    }

    void CompareSliceUnit(UnitCheck& check, H264Slice& slice) const
    {
        const TracedUnit& unit = check.Unit();
        // Fills the caller's object, so that a partly decoded header can be examined if this
        // throws.
        slice.Decode(unit.bytes, m_store);
        CompareSliceHeader(check, *DecodeFromPrefix(check, slice));
        check.Tally("H.264 slice headers");
        TallyKinds(check, slice);
        if (unit.IsRefused())
            return;
        check.Derived("the slice kind", GetH264SliceType(unit.bytes), slice.slice_type % 5);
        RewriteSlice(check, slice);
    }

    // The header alone, unless it is longer than the prefix that it is read from.
    std::shared_ptr<H264SliceHeader> DecodeFromPrefix(UnitCheck& check, const H264Slice& slice) const
    {
        const Nalu bytes = check.Unit().bytes;
        // Reference slices that are not IDR can carry a list of memory management operations,
        // hence the longer prefix. It counts escaped bytes, while the trace counts bits without
        // escapes: a 60-byte prefix with one escape byte inside holds 59 bytes, or 472 bits.
        const size_t prefix = slice.nal_unit_type == H264_NALU_IDR || slice.nal_ref_idc == 0 ? 60 : 1000;
        if (bytes.size() <= prefix ||
            EndOfSliceHeader(check.Unit()) <= NALUToRBSP(WithoutClosingEscape(bytes.first(prefix))).size() * 8)
            return H264SliceHeader::Create(m_store, bytes);
        check.CountException("H.264: a header beyond the 60- or 1000-byte prefix is read only with its slice");
        // Copies just the header part of the slice that is already decoded.
        return std::make_shared<H264SliceHeader>(slice);
    }

    H264_PS m_store;
    // The ids are optional so that the result of Traced can be stored and looked up without
    // unwrapping it.
    std::set<std::optional<int64_t>> m_missedSPS;
    std::set<std::optional<int64_t>> m_missedPPS;
};

} // namespace
} // namespace H264

std::unique_ptr<Comparer> CreateH264Comparer()
{
    return std::make_unique<H264::StreamComparer>();
}

} // namespace Ostrel::Test
