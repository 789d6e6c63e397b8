/*
 * Reads and writes the profile, tier and level part of H.265 parameter sets. HEVC_PTL handles the
 * general profile and level first, then the presence flags of the lower sub-layers, then whatever
 * those flags announce, and leaves the 88 bits of a profile to HEVCProfile. Several of these bits
 * mean different things under different profiles, so the reader and the writer share the same
 * predicates to choose a layout. Whichever layout is chosen, the same number of bits is consumed
 * or produced.
 */
#include "Proc/CodecParsers/HEVCCodecParams/ProfileTierLevel.h"

#include "Proc/CodecParsers/CheckedReads.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"

#include <algorithm>
#include <initializer_list>

namespace Ostrel::Proc::CodecParsers {
namespace {

// 2 bits of profile space, 1 of tier, 5 of profile, 32 compatibility flags, 4 source flags, 43
// bits that depend on the profile and 1 last bit: 88.
constexpr size_t PROFILE_BITS = 88;

// The presence flags of the sub-layers are filled up to this size with reserved_zero_2bits.
constexpr size_t SUB_LAYER_FLAGS_BITS = 16;

// A profile counts as a candidate by its own number or by a compatibility flag. A stream with
// profile_idc 1 and compatibility flag 2 set therefore also matches Main 10. Both fields must be
// filled in before this is called.
bool IsAnyOf(const HEVCProfile& profile, std::initializer_list<HEVCProfileIdc> candidates)
{
    return std::ranges::any_of(candidates, [&](HEVCProfileIdc idc) {
        return profile.profile_idc == idc || profile.profile_compatibility_flag[idc];
    });
}

// Selects the layout in which the 43 profile-dependent bits begin with nine constraint flags.
bool HasFormatRangeFlags(const HEVCProfile& profile)
{
    return IsAnyOf(profile, {HEVC_PROFILE_RANGE_EXTENSIONS, HEVC_PROFILE_HIGH_THROUGHPUT, HEVC_PROFILE_MULTIVIEW_MAIN,
                             HEVC_PROFILE_SCALABLE_MAIN, HEVC_PROFILE_3D_MAIN, HEVC_PROFILE_SCREEN_CONTENT,
                             HEVC_PROFILE_SCALABLE_RANGE_EXTENSIONS, HEVC_PROFILE_HIGH_THROUGHPUT_SCREEN_CONTENT});
}

// These profiles are a subset of those in HasFormatRangeFlags, so the 14-bit flag is looked for
// only inside that layout. For the others the same bit is reserved.
bool Has14BitFlag(const HEVCProfile& profile)
{
    return IsAnyOf(profile, {HEVC_PROFILE_HIGH_THROUGHPUT, HEVC_PROFILE_SCREEN_CONTENT,
                             HEVC_PROFILE_SCALABLE_RANGE_EXTENSIONS, HEVC_PROFILE_HIGH_THROUGHPUT_SCREEN_CONTENT});
}

// Decides whether the last of the 88 bits is inbld_flag or reserved.
bool HasInbldFlag(const HEVCProfile& profile)
{
    return IsAnyOf(profile, {HEVC_PROFILE_MAIN, HEVC_PROFILE_MAIN_10, HEVC_PROFILE_MAIN_STILL_PICTURE,
                             HEVC_PROFILE_RANGE_EXTENSIONS, HEVC_PROFILE_HIGH_THROUGHPUT, HEVC_PROFILE_SCREEN_CONTENT,
                             HEVC_PROFILE_HIGH_THROUGHPUT_SCREEN_CONTENT});
}

// Copies the next bytes, at any alignment, and leaves the reader where it is.
void PeekBytes(const BitsReader& reader, std::span<uint8_t> bytes)
{
    // A second reader over the same data is moved to the same bit position, so the caller's reader
    // can still parse these bits one by one afterwards.
    BitsReader ahead(reader.GetData(), reader.GetSize());
    ahead.SkipBits(reader.GetPosition());
    for (uint8_t& byte : bytes)
        byte = ahead.GetBits<uint8_t>(8);
}

} // namespace

void HEVCProfile::Decode(BitsReader& reader)
{
    // This one check covers the reads below, because each branch takes exactly 43 bits between the
    // source flags and the last bit.
    Require(reader.BitsRemaining() >= PROFILE_BITS, "PTL information too short");

    profile_space = reader.GetBits<uint8_t>(2);
    tier_flag = reader.GetBit();
    profile_idc = reader.GetBits<uint8_t>(5);

    // The raw copy has to be taken before the loop moves the reader past these 32 bits.
    PeekBytes(reader, profile_compatibility_bytes);
    // A coded profile of 0 takes the number of the first flag set above 0. With flags 1 and 2 set
    // it becomes 1, and flag 2 no longer changes it because profile_idc is not 0 any more.
    for (size_t j = 0; j < profile_compatibility_flag.size(); ++j)
    {
        profile_compatibility_flag[j] = reader.GetBit();
        if (profile_idc == 0 && profile_compatibility_flag[j])
            profile_idc = j;
    }

    // These six bytes are the remaining 48 bits: 4 source flags, 43 profile-dependent bits and the
    // last bit.
    PeekBytes(reader, constraint_indicator_bytes);
    progressive_source_flag = reader.GetBit();
    interlaced_source_flag = reader.GetBit();
    non_packed_constraint_flag = reader.GetBit();
    frame_only_constraint_flag = reader.GetBit();
    // The layout depends on profile_idc and the compatibility flags, so this test must come after
    // the loop above. Here 9 flags, 1 bit for 14-bit video and 33 reserved bits make 43.
    if (HasFormatRangeFlags(*this))
    {
        max_12bit_constraint_flag = reader.GetBit();
        max_10bit_constraint_flag = reader.GetBit();
        max_8bit_constraint_flag = reader.GetBit();
        max_422chroma_constraint_flag = reader.GetBit();
        max_420chroma_constraint_flag = reader.GetBit();
        max_monochrome_constraint_flag = reader.GetBit();
        intra_constraint_flag = reader.GetBit();
        one_picture_only_constraint_flag = reader.GetBit();
        lower_bit_rate_constraint_flag = reader.GetBit();
        if (Has14BitFlag(*this))
            max_14bit_constraint_flag = reader.GetBit();
        else
            reader.SkipBits(1);
        reader.SkipBits(33);
    }
    else if (IsAnyOf(*this, {HEVC_PROFILE_MAIN_10}))
    {
        // Main 10 gives a meaning only to the eighth of the 43 bits: 7 + 1 + 35.
        reader.SkipBits(7);
        one_picture_only_constraint_flag = reader.GetBit();
        reader.SkipBits(35);
    }
    else
    {
        reader.SkipBits(43);
    }

    if (HasInbldFlag(*this))
        inbld_flag = reader.GetBit();
    else
        reader.SkipBits(1);
}

// Mirrors Decode bit for bit, with one visible difference: a profile that was coded as 0 is
// written with the number that Decode put in its place.
void HEVCProfile::Append(H26xBitstreamBuilder& builder) const
{
    builder.AppendU64(profile_space, 2);
    builder.AppendBit(tier_flag);
    builder.AppendU64(profile_idc, 5);
    for (const uint8_t flag : profile_compatibility_flag)
        builder.AppendBit(flag);

    builder.AppendBit(progressive_source_flag);
    builder.AppendBit(interlaced_source_flag);
    builder.AppendBit(non_packed_constraint_flag);
    builder.AppendBit(frame_only_constraint_flag);
    if (HasFormatRangeFlags(*this))
    {
        builder.AppendBit(max_12bit_constraint_flag);
        builder.AppendBit(max_10bit_constraint_flag);
        builder.AppendBit(max_8bit_constraint_flag);
        builder.AppendBit(max_422chroma_constraint_flag);
        builder.AppendBit(max_420chroma_constraint_flag);
        builder.AppendBit(max_monochrome_constraint_flag);
        builder.AppendBit(intra_constraint_flag);
        builder.AppendBit(one_picture_only_constraint_flag);
        builder.AppendBit(lower_bit_rate_constraint_flag);
        // The bit is written for each profile of this layout, and as 0 where it is reserved,
        // whatever the field holds.
        builder.AppendBit(Has14BitFlag(*this) && max_14bit_constraint_flag);
        builder.AppendU64(0, 33);
    }
    else if (IsAnyOf(*this, {HEVC_PROFILE_MAIN_10}))
    {
        builder.AppendU64(0, 7);
        builder.AppendBit(one_picture_only_constraint_flag);
        builder.AppendU64(0, 35);
    }
    else
    {
        builder.AppendU64(0, 43);
    }
    builder.AppendBit(HasInbldFlag(*this) && inbld_flag);
}

void HEVC_PTL::Decode(BitsReader& reader, uint8_t maxNumSubLayersMinus1)
{
    Require(maxNumSubLayersMinus1 < HEVC_MAX_SUB_LAYERS, "maxNumSubLayersMinus1 out of range");

    general_profile.Decode(reader);
    // The flags exist only if there is a sub-layer below the highest one. The 8 in the next check
    // is the general level.
    const size_t flagsBits = maxNumSubLayersMinus1 > 0 ? SUB_LAYER_FLAGS_BITS : 0;
    Require(reader.BitsRemaining() >= 8 + flagsBits, "PTL information too short");
    general_level_idc = reader.GetBits<uint8_t>(8);
    if (maxNumSubLayersMinus1 == 0)
        return;

    // The loop stops short of the highest sub-layer, which the general profile and level describe.
    for (size_t i = 0; i < maxNumSubLayersMinus1; ++i)
    {
        sub_layer_profile_present_flag[i] = reader.GetBit();
        sub_layer_level_present_flag[i] = reader.GetBit();
    }
    // Two bits are taken for each sub-layer and the rest up to 16 is padding: with
    // maxNumSubLayersMinus1 at 2, 4 bits are flags and 12 are skipped.
    reader.SkipBits(SUB_LAYER_FLAGS_BITS - size_t{2} * maxNumSubLayersMinus1);
    // The flags of all sub-layers precede the first profile, which is why this is a second loop.
    // An absent profile or level leaves its field untouched.
    for (size_t i = 0; i < maxNumSubLayersMinus1; ++i)
    {
        if (sub_layer_profile_present_flag[i])
            sub_layers[i].profile.Decode(reader);
        if (sub_layer_level_present_flag[i])
            sub_layers[i].sub_layer_level_idc = reader.GetBits<uint8_t>(8);
    }
}

// Must be given the same sub-layer count that the enclosing parameter set writes, since a reader
// uses that count to find the end of this structure.
void HEVC_PTL::Append(H26xBitstreamBuilder& builder, uint8_t maxNumSubLayersMinus1) const
{
    Require(maxNumSubLayersMinus1 < HEVC_MAX_SUB_LAYERS, "maxNumSubLayersMinus1 out of range");

    general_profile.Append(builder);
    builder.AppendU64(general_level_idc, 8);
    if (maxNumSubLayersMinus1 == 0)
        return;

    for (size_t i = 0; i < maxNumSubLayersMinus1; ++i)
    {
        builder.AppendBit(sub_layer_profile_present_flag[i]);
        builder.AppendBit(sub_layer_level_present_flag[i]);
    }
    builder.AppendU64(0, SUB_LAYER_FLAGS_BITS - size_t{2} * maxNumSubLayersMinus1);
    for (size_t i = 0; i < maxNumSubLayersMinus1; ++i)
    {
        if (sub_layer_profile_present_flag[i])
            sub_layers[i].profile.Append(builder);
        if (sub_layer_level_present_flag[i])
            builder.AppendU64(sub_layers[i].sub_layer_level_idc, 8);
    }
}

} // namespace Ostrel::Proc::CodecParsers
