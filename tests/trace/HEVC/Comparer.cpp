#include "trace/HEVC/Comparer.h"

#include "Proc/CodecParsers/BitsReader.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"
#include "trace/HEVC/Fields.h"

#include <algorithm>
#include <set>

namespace Ostrel::Test {
namespace HEVC {
namespace {

bool UsesAnyReference(const HEVCSliceHeader& slice)
{
    return std::ranges::count(slice.st_ref_pic_set.used_by_curr_pic_s0_flag, 1) > 0 ||
           std::ranges::count(slice.st_ref_pic_set.used_by_curr_pic_s1_flag, 1) > 0 ||
           std::ranges::count(slice.used_by_curr_pic_lt_flag, 1) > 0;
}

// Whether the trace shows the cause of our refusal to be one that we keep on purpose. `sps` is the one that
// a PPS or a slice refers to, and `slice` holds what we had read of a slice.
bool IsDeliberate(const std::string& refusal, const UnitCheck& check, const HEVC_SPS* sps, const HEVCSliceHeader& slice)
{
    const TracedUnit& unit = check.Unit();
    const bool isInterSlice = check.Traced("slice_type").value_or(HEVC_SLICE_I) != HEVC_SLICE_I;
    if (refusal == "Invalid unsigned Exp-Golomb code")
        return HasLongCode(unit);
    if (refusal == "Different chroma and luma bit depth")
        return check.Traced("bit_depth_luma_minus8") != check.Traced("bit_depth_chroma_minus8");
    for (const std::string name : {"abs_delta_rps_minus1", "delta_poc_s0_minus1", "delta_poc_s1_minus1"})
        if (refusal == "Invalid value of " + name)
            return Reaches(unit, name, 32767);
    if (refusal == "Inter slices in an IRAP frame")
        return isInterSlice && IsHEVCIRAP(static_cast<int>(unit.type));
    if (refusal == "Zero refs for a frame with P or B slices")
        return isInterSlice && !UsesAnyReference(slice);
    if (sps && refusal == "slice_segment_address out of range")
        return sps->IsMultiLayerForm(); // which has no picture size
    if (sps && refusal == "Invalid value of luma_bit_depth_entry_minus8")
        return check.Traced("luma_bit_depth_entry_minus8") != sps->bit_depth_luma_minus8;
    if (sps && refusal == "Invalid value of chroma_bit_depth_entry_minus8")
        return check.Traced("chroma_bit_depth_entry_minus8") != sps->bit_depth_chroma_minus8;
    return false;
}

bool HasReplacedProfile(const TracedUnit& unit, const HEVC_PTL& ptl)
{
    const auto isZero = [&](const std::string& name) {
        const auto field = std::ranges::find(unit.fields, name, &TracedField::name);
        return field != unit.fields.end() && field->value == 0;
    };
    for (size_t i = 0; i < ptl.sub_layers.size(); ++i)
        if (ptl.sub_layers[i].profile.profile_idc != 0 && isZero(At("sub_layer_profile_idc", i)))
            return true;
    return ptl.general_profile.profile_idc != 0 && isZero("general_profile_idc");
}

// Counts the kinds of slices that a run saw, so that a test can tell that its streams hold each kind.
void TallyKinds(UnitCheck& check, const HEVCSliceHeader& slice, const HEVC_PPS& pps, const HEVC_SPS& sps)
{
    const auto type = static_cast<int>(check.Unit().type);
    if (!slice.first_slice_segment_in_pic_flag)
        check.Tally("HEVC slice segments after the first of their picture");
    if (sps.vui_parameters_present_flag && sps.vui.field_seq_flag)
        check.Tally("HEVC slice segments of fields");
    if (slice.dependent_slice_segment_flag)
        return;
    // Types below 16 that are odd are those of sub-layer reference pictures.
    if (slice.slice_type == HEVC_SLICE_B && type < HEVC_NALU_BLA_W_LP && type % 2 == 1)
        check.Tally("HEVC slices of B pictures that others refer to");
    if ((slice.slice_type == HEVC_SLICE_B && pps.weighted_bipred_flag) ||
        (slice.slice_type == HEVC_SLICE_P && pps.weighted_pred_flag))
        check.Tally("HEVC slices with weights");
}

void RewriteSPS(UnitCheck& check, const HEVC_SPS& sps)
{
    if (sps.IsMultiLayerForm())
        return check.CountException("HEVC: the multi-layer form of an SPS is not written");
    if (sps.sps_multilayer_extension_flag || sps.sps_3d_extension_flag || sps.sps_extension_4bits)
        return check.CountException("HEVC: an SPS with a multi-layer, 3D or unknown extension is not written");
    if (HasReplacedProfile(check.Unit(), sps.profile_tier_level))
        return check.CountException("HEVC: an SPS is written with the profile_idc that replaced its 0");

    std::vector<uint8_t> expected(check.Unit().bytes.begin(), check.Unit().bytes.end());
    if (expected[0] != 0x42 || expected[1] != 0x01)
        check.CountException("HEVC: an SPS is written for layer 0 and sub-layer 0");
    expected[0] = 0x42;
    expected[1] = 0x01;
    if (CutAfterTrace(expected, check.Unit()))
        check.CountException("HEVC: bytes after the trailing bits of an SPS are not written");

    H26xBitstreamBuilder builder(true);
    sps.Append(builder);
    CompareWritten(check, "HEVC SPS", builder.GetBytes(), expected);
}

// The store holds what FFmpeg holds, but for the parameter sets that an exception made us miss.
class StreamComparer : public Comparer
{
public:
    void Compare(UnitCheck& check) override
    {
        const TracedUnit& unit = check.Unit();
        const bool isSlice = HevcVclNalTypes.contains(static_cast<int>(unit.type));
        if (!isSlice && unit.type != HEVC_NALU_VPS && unit.type != HEVC_NALU_SPS && unit.type != HEVC_NALU_PPS)
            return;
        if (unit.fields.empty())
            return check.Tally("HEVC units that FFmpeg does not read (higher layers, broken unit headers)");

        const bool usesMissedSet = UsesMissedParameterSet(check);
        NoteParameterSet(check);
        if (usesMissedSet)
            return check.Except("HEVC: a unit that refers to an excepted parameter set");
        if (const auto bit = FindForbiddenBytes(unit, isSlice); bit && (!isSlice || *bit <= EndOfTrace(unit)))
            return check.Except("HEVC: a header that breaks the escaping rules");

        const auto sps = FindSPSReferredTo(check);
        if (sps && HasUnreadRangeExtension(check, *sps) && check.Traced("pps_scc_extension_flag") == 1)
            return check.Except("HEVC: a screen content extension behind a range extension that is not read");

        HEVCSliceHeader slice{};
        try
        {
            if (unit.type == HEVC_NALU_VPS)
                CompareVPSUnit(check);
            else if (unit.type == HEVC_NALU_SPS)
                CompareSPSUnit(check);
            else if (unit.type == HEVC_NALU_PPS)
                ComparePPSUnit(check);
            else
                CompareSliceUnit(check, slice);
        }
        catch (const BitstreamException& exception)
        {
            const std::string refusal = GetDescription(exception);
            if (!IsDeliberate(refusal, check, sps.get(), slice))
                throw;
            check.Except("HEVC: refused with \"" + refusal + '"');
        }
        check.Skip({"forbidden_zero_bit", "nal_unit_type", "nuh_layer_id", "nuh_temporal_id_plus1", "extension_data",
                    "rbsp_stop_one_bit", "rbsp_alignment_zero_bit"});
    }

private:
    // A parameter set that FFmpeg holds counts as missed until we have stored it too.
    void NoteParameterSet(const UnitCheck& check)
    {
        if (check.Unit().IsRefused())
            return;
        if (const auto id = check.Traced("vps_video_parameter_set_id"))
            m_missedVPS.insert(*id);
        if (const auto id = check.Traced("sps_seq_parameter_set_id"))
            m_missedSPS.insert(*id);
        if (const auto id = check.Traced("pps_pic_parameter_set_id"))
            m_missedPPS.insert(*id);
    }

    bool UsesMissedParameterSet(const UnitCheck& check) const
    {
        if (const auto id = check.Traced("sps_video_parameter_set_id"))
            return m_missedVPS.contains(*id);
        if (const auto id = check.Traced("pps_seq_parameter_set_id"))
            return m_missedSPS.contains(*id);
        const auto id = check.Traced("slice_pic_parameter_set_id");
        if (!id)
            return false;
        const auto pps = m_store.FindPPS(*id);
        return m_missedPPS.contains(*id) || (pps && m_missedSPS.contains(pps->pps_seq_parameter_set_id));
    }

    std::shared_ptr<HEVC_SPS> FindSPSReferredTo(const UnitCheck& check) const
    {
        if (const auto id = check.Traced("pps_seq_parameter_set_id"))
            return m_store.FindSPS(*id);
        const auto id = check.Traced("slice_pic_parameter_set_id");
        const auto pps = id ? m_store.FindPPS(*id) : nullptr;
        return pps ? m_store.FindSPS(pps->pps_seq_parameter_set_id) : nullptr;
    }

    void CompareVPSUnit(UnitCheck& check)
    {
        HEVC_VPS vps;
        vps.Decode(check.Unit().bytes);
        CompareVPS(check, vps);
        check.Tally("HEVC VPS");
        if (check.Unit().IsRefused())
            return;
        m_store.AddNALU(check.Unit().bytes);
        m_missedVPS.erase(vps.vps_video_parameter_set_id);
    }

    void CompareSPSUnit(UnitCheck& check)
    {
        HEVC_SPS sps;
        sps.Decode(check.Unit().bytes, m_store);
        CompareSPS(check, sps, *m_store.FindVPS(sps.sps_video_parameter_set_id));
        check.Tally("HEVC SPS");
        if (check.Unit().IsRefused())
            return;
        m_store.AddNALU(check.Unit().bytes);
        m_missedSPS.erase(sps.sps_seq_parameter_set_id);
        RewriteSPS(check, sps);
    }

    void ComparePPSUnit(UnitCheck& check)
    {
        HEVC_PPS pps;
        pps.Decode(check.Unit().bytes, m_store);
        ComparePPS(check, pps, *m_store.FindSPS(pps.pps_seq_parameter_set_id));
        check.Tally("HEVC PPS");

        // Slices depend on the screen content extension, which we don't reach behind a multi-layer one.
        if (check.Unit().IsRefused() || (pps.pps_multilayer_extension_flag && pps.pps_scc_extension_flag))
            return;
        m_store.AddNALU(check.Unit().bytes);
        m_missedPPS.erase(pps.pps_pic_parameter_set_id);
    }

    void CompareSliceUnit(UnitCheck& check, HEVCSliceHeader& slice) const
    {
        slice.Decode(check.Unit().bytes, m_store);
        const auto pps = m_store.FindPPS(slice.slice_pic_parameter_set_id);
        const auto sps = m_store.FindSPS(pps->pps_seq_parameter_set_id);
        CompareSliceHeader(check, slice, *pps, *sps);
        check.Tally("HEVC slice segment headers");
        TallyKinds(check, slice, *pps, *sps);
    }

    HEVC_PS m_store;
    std::set<int64_t> m_missedVPS;
    std::set<int64_t> m_missedSPS;
    std::set<int64_t> m_missedPPS;
};

} // namespace
} // namespace HEVC

std::unique_ptr<Comparer> CreateHEVCComparer()
{
    return std::make_unique<HEVC::StreamComparer>();
}

} // namespace Ostrel::Test
