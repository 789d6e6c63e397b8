/*
 * Reads and writes the short-term reference picture sets of H.265, which list the pictures to keep
 * by their distance in output order from the current one. A set is coded either explicitly, as two
 * lists of distances, or as a prediction from an earlier set of the SPS. Where the record lies in
 * memory decides its index, and the index decides whether prediction is possible and which set it
 * starts from. After a predicted set is read, its explicit lists are derived as well, because
 * later sets may in turn be predicted from it.
 */
#include "Proc/CodecParsers/HEVCCodecParams/RefPicSet.h"

#include "Proc/CodecParsers/CheckedWrites.h"
#include "Proc/CodecParsers/HEVCCodecParams/SPS.h"

#include <algorithm>
#include <ranges>
#include <vector>

namespace Ostrel::Proc::CodecParsers {
namespace {

using RefPicSet = HEVCShortTermRefPicSet;

// The coded value is one less than the distance, so the largest distance accepted is 32767.
constexpr Range DELTA_MINUS1_RANGE = Below(32767);

// Where a set stands in the syntax: its index, and whether it belongs to a slice segment header
// rather than to the SPS.
struct Place
{
    size_t stRpsIdx;
    bool inSliceHeader;
};

// Compares addresses, not contents. A copy of an SPS set held elsewhere is therefore treated as
// the set of a slice header, whose index is one past the last set of the SPS.
Place Locate(const RefPicSet& set, const HEVC_SPS& sps)
{
    for (size_t i = 0; i < sps.st_ref_pic_set.size(); ++i)
    {
        if (&sps.st_ref_pic_set[i] == &set)
            return {i, false};
    }
    return {sps.num_short_term_ref_pic_sets, true};
}

// A picture that a predicted set may take over.
struct Candidate
{
    int32_t deltaPoc; ///< from the current picture
    size_t flagIndex; ///< into used_by_curr_pic_flag and use_delta_flag
};

// The pictures of the reference set and the picture that it belongs to, in rising order.
std::vector<Candidate> ListCandidates(const RefPicSet& reference, int32_t deltaRps)
{
    std::vector<Candidate> candidates;
    candidates.reserve(HEVC_MAX_DPB_SIZE);
    // The distances of the reference count from its own picture, so starting at deltaRps makes
    // them count from the current one. Take a reference with -1, -3 and +2 and a deltaRps of -1:
    // the negative side gives -2 and -4.
    int32_t deltaPoc = deltaRps;
    for (size_t j = 0; j < reference.num_negative_pics; ++j)
    {
        deltaPoc -= reference.delta_poc_s0_minus1[j] + 1;
        candidates.push_back({deltaPoc, j});
    }
    // The negative side was built outwards from the reference picture, so it is turned round to
    // rise: -4, -2.
    std::ranges::reverse(candidates);

    deltaPoc = deltaRps;
    // The reference picture itself lies at deltaRps, and its flags come after those of its
    // pictures. In the example this adds -1 with flag index 3, and the loop below adds +1 with
    // flag index 2.
    candidates.push_back({deltaPoc, static_cast<size_t>(reference.GetNumDeltaPocs())});
    for (size_t j = 0; j < reference.num_positive_pics; ++j)
    {
        deltaPoc += reference.delta_poc_s1_minus1[j] + 1;
        candidates.push_back({deltaPoc, reference.num_negative_pics + j});
    }
    return candidates;
}

// Equations 7-61 and 7-62: each list runs away from the current picture.
void DeriveExplicitForm(RefPicSet& set, const RefPicSet& reference)
{
    // Turns sign and magnitude into a number: a sign of 1 with abs_delta_rps_minus1 at 0 gives -1.
    const int32_t deltaRps = (1 - 2 * set.delta_rps_sign) * (set.abs_delta_rps_minus1 + 1);
    const std::vector<Candidate> candidates = ListCandidates(reference, deltaRps);

    int32_t previous = 0;
    set.num_negative_pics = 0;
    // Walks from the nearest past picture to the farthest. If the example keeps all four
    // candidates, -1, -2 and -4 are stored as 0, 0 and 1, each being the gap to the one before
    // less one.
    for (const auto& [deltaPoc, j] : std::views::reverse(candidates))
    {
        // A distance of 0 would be the current picture itself, so it enters neither list.
        if (deltaPoc >= 0 || !set.use_delta_flag[j])
            continue;
        const size_t i = set.num_negative_pics++;
        set.delta_poc_s0_minus1[i] = previous - deltaPoc - 1;
        set.used_by_curr_pic_s0_flag[i] = set.used_by_curr_pic_flag[j];
        previous = deltaPoc;
    }

    previous = 0;
    set.num_positive_pics = 0;
    // The same towards the future, in the order in which the candidates already stand. The +1 of
    // the example is stored as 0.
    for (const auto& [deltaPoc, j] : candidates)
    {
        if (deltaPoc <= 0 || !set.use_delta_flag[j])
            continue;
        const size_t i = set.num_positive_pics++;
        set.delta_poc_s1_minus1[i] = deltaPoc - previous - 1;
        set.used_by_curr_pic_s1_flag[i] = set.used_by_curr_pic_flag[j];
        previous = deltaPoc;
    }
}

namespace Predicted {

void Decode(BitsReader& reader, RefPicSet& set, const HEVC_SPS& sps, Place place)
{
    // Inside the SPS the element is not coded and the reference is the set just before this one.
    set.delta_idx_minus1 = 0;
    if (place.inSliceHeader)
    {
        // The bound keeps the index below from falling under 0. With 4 sets in the SPS, a slice
        // header has index 4, so 0 picks set 3 and 3 picks set 0.
        set.delta_idx_minus1 = ReadUE<uint8_t>(reader, Below(sps.num_short_term_ref_pic_sets),
                                               "Invalid value of delta_idx_minus1 in slice header RPS");
    }
    const RefPicSet& reference = sps.st_ref_pic_set[place.stRpsIdx - (set.delta_idx_minus1 + 1)];
    // The flag loop runs up to and including this count, so the count must stay below the limit
    // for the last flag index to do so too.
    Require(reference.GetNumDeltaPocs() < HEVC_MAX_DPB_SIZE, "num_delta_pocs out of range");

    set.delta_rps_sign = reader.GetBit();
    set.abs_delta_rps_minus1 = ReadUE<uint16_t>(reader, DELTA_MINUS1_RANGE, "Invalid value of abs_delta_rps_minus1");
    size_t pictureCount = 0;
    // There is one pass more than the reference has pictures, because its own picture is a
    // candidate as well.
    for (int j = 0; j <= reference.GetNumDeltaPocs(); ++j)
    {
        set.used_by_curr_pic_flag[j] = reader.GetBit();
        // A picture used by the current one must be kept, so use_delta_flag is coded only when the
        // first flag is 0. A 0 in both drops the picture.
        set.use_delta_flag[j] = set.used_by_curr_pic_flag[j] ? 1 : reader.GetBit();
        pictureCount += set.use_delta_flag[j];
    }
    // Has to come before the derivation, which adds a list entry for kept pictures without
    // checking the count.
    Require(pictureCount < HEVC_MAX_DPB_SIZE, "Invalid stream: short-term ref pic set contains too many pictures");

    DeriveExplicitForm(set, reference);
}

void Append(H26xBitstreamBuilder& builder, const RefPicSet& set, const HEVC_SPS& sps, Place place)
{
    // An SPS set is written against its direct predecessor, and its delta_idx_minus1 is not looked
    // at.
    size_t distance = 1;
    if (place.inSliceHeader)
    {
        WriteUE(builder, set.delta_idx_minus1, Below(sps.num_short_term_ref_pic_sets),
                "Invalid value of delta_idx_minus1 in slice header RPS");
        distance += set.delta_idx_minus1;
    }
    // Only the picture count of the reference matters here, because it tells how many flags to
    // write. The reference must therefore have its explicit counts filled in.
    const RefPicSet& reference = sps.st_ref_pic_set[place.stRpsIdx - distance];
    Require(reference.GetNumDeltaPocs() < HEVC_MAX_DPB_SIZE, "num_delta_pocs out of range");

    builder.AppendBit(set.delta_rps_sign);
    builder.AppendUEGolomb(set.abs_delta_rps_minus1);
    for (int j = 0; j <= reference.GetNumDeltaPocs(); ++j)
    {
        builder.AppendBit(set.used_by_curr_pic_flag[j]);
        if (!set.used_by_curr_pic_flag[j])
            builder.AppendBit(set.use_delta_flag[j]);
    }
}

} // namespace Predicted

namespace Explicit {

// Each distance is coded from the entry before it, not from the current picture: past values of 0
// and 1 mean -1 and -3.
void Decode(BitsReader& reader, RefPicSet& set)
{
    set.num_negative_pics = reader.GetUEGolomb();
    set.num_positive_pics = reader.GetUEGolomb();
    Require(set.num_negative_pics < HEVC_MAX_DPB_SIZE && set.num_positive_pics < HEVC_MAX_DPB_SIZE,
            "Too many refs in a short term RPS");
    for (size_t i = 0; i < set.num_negative_pics; ++i)
    {
        set.delta_poc_s0_minus1[i] =
            ReadUE<uint16_t>(reader, DELTA_MINUS1_RANGE, "Invalid value of delta_poc_s0_minus1");
        set.used_by_curr_pic_s0_flag[i] = reader.GetBit();
    }
    for (size_t i = 0; i < set.num_positive_pics; ++i)
    {
        set.delta_poc_s1_minus1[i] =
            ReadUE<uint16_t>(reader, DELTA_MINUS1_RANGE, "Invalid value of delta_poc_s1_minus1");
        set.used_by_curr_pic_s1_flag[i] = reader.GetBit();
    }
}

void Append(H26xBitstreamBuilder& builder, const RefPicSet& set)
{
    builder.AppendUEGolomb(set.num_negative_pics);
    builder.AppendUEGolomb(set.num_positive_pics);
    Require(set.num_negative_pics < HEVC_MAX_DPB_SIZE && set.num_positive_pics < HEVC_MAX_DPB_SIZE,
            "Too many refs in a short term RPS");
    for (size_t i = 0; i < set.num_negative_pics; ++i)
    {
        builder.AppendUEGolomb(set.delta_poc_s0_minus1[i]);
        builder.AppendBit(set.used_by_curr_pic_s0_flag[i]);
    }
    for (size_t i = 0; i < set.num_positive_pics; ++i)
    {
        builder.AppendUEGolomb(set.delta_poc_s1_minus1[i]);
        builder.AppendBit(set.used_by_curr_pic_s1_flag[i]);
    }
}

} // namespace Explicit

// The first set of an SPS has nothing before it to be predicted from. A slice header set has index
// 0 too when the SPS holds no sets.
bool MayBePredicted(const HEVC_SPS& sps, Place place)
{
    return place.stRpsIdx > 0 && sps.num_short_term_ref_pic_sets > 0;
}

} // namespace

void HEVCShortTermRefPicSet::Decode(BitsReader& reader, const HEVC_SPS& sps)
{
    // Guards the array accesses that derive an index from this count, such as the choice of a
    // reference.
    Require(sps.num_short_term_ref_pic_sets <= sps.st_ref_pic_set.size(), "Too many short term RPS");
    const Place place = Locate(*this, sps);
    // Where prediction is impossible the flag is not in the stream and counts as 0.
    inter_ref_pic_set_prediction_flag = MayBePredicted(sps, place) ? reader.GetBit() : 0;
    if (inter_ref_pic_set_prediction_flag)
        Predicted::Decode(reader, *this, sps, place);
    else
        Explicit::Decode(reader, *this);
}

void HEVCShortTermRefPicSet::Append(H26xBitstreamBuilder& builder, const HEVC_SPS& sps) const
{
    Require(sps.num_short_term_ref_pic_sets <= sps.st_ref_pic_set.size(), "Too many short term RPS");
    const Place place = Locate(*this, sps);
    // The flag is left out in the same places where Decode does not expect it. A record there that
    // still has the flag set is written in explicit form.
    if (MayBePredicted(sps, place))
        builder.AppendBit(inter_ref_pic_set_prediction_flag);
    if (MayBePredicted(sps, place) && inter_ref_pic_set_prediction_flag)
        Predicted::Append(builder, *this, sps, place);
    else
        Explicit::Append(builder, *this);
}

} // namespace Ostrel::Proc::CodecParsers
