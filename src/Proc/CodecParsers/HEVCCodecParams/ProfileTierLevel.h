#pragma once

#include "Proc/CodecParsers/HEVCCodecParams/Limits.h"

namespace Ostrel::Proc::CodecParsers {

class BitsReader;
class H26xBitstreamBuilder;

/// general_profile_idc, ITU-T H.265 Annexes A, G, H and I.
enum HEVCProfileIdc : uint8_t
{
    HEVC_PROFILE_MAIN = 1,
    HEVC_PROFILE_MAIN_10 = 2,
    HEVC_PROFILE_MAIN_STILL_PICTURE = 3,
    HEVC_PROFILE_RANGE_EXTENSIONS = 4,
    HEVC_PROFILE_HIGH_THROUGHPUT = 5,
    HEVC_PROFILE_MULTIVIEW_MAIN = 6,
    HEVC_PROFILE_SCALABLE_MAIN = 7,
    HEVC_PROFILE_3D_MAIN = 8,
    HEVC_PROFILE_SCREEN_CONTENT = 9,
    HEVC_PROFILE_SCALABLE_RANGE_EXTENSIONS = 10,
    HEVC_PROFILE_HIGH_THROUGHPUT_SCREEN_CONTENT = 11,
};

/// The 88 bits of profile_tier_level() that describe a profile: the general one or a sub-layer's.
struct HEVCProfile
{
    uint8_t profile_space;
    uint8_t tier_flag;
    uint8_t profile_idc;                                ///< a coded 0 is replaced by the first compatible profile
    std::array<uint8_t, 4> profile_compatibility_bytes; ///< as coded, for hvcC; Append ignores them
    std::array<uint8_t, 32> profile_compatibility_flag;
    std::array<uint8_t, 6> constraint_indicator_bytes; ///< all the rest as coded, likewise
    uint8_t progressive_source_flag;
    uint8_t interlaced_source_flag;
    uint8_t non_packed_constraint_flag;
    uint8_t frame_only_constraint_flag;
    uint8_t max_12bit_constraint_flag;
    uint8_t max_10bit_constraint_flag;
    uint8_t max_8bit_constraint_flag;
    uint8_t max_422chroma_constraint_flag;
    uint8_t max_420chroma_constraint_flag;
    uint8_t max_monochrome_constraint_flag;
    uint8_t intra_constraint_flag;
    uint8_t one_picture_only_constraint_flag;
    uint8_t lower_bit_rate_constraint_flag;
    uint8_t max_14bit_constraint_flag;
    uint8_t inbld_flag;

    void Decode(BitsReader& reader);

    /// Reserved bits are written as zeros.
    void Append(H26xBitstreamBuilder& builder) const;
};

/// profile_tier_level() with profilePresentFlag 1, 7.3.3.
struct HEVC_PTL
{
    struct SubLayer
    {
        HEVCProfile profile;
        uint8_t sub_layer_level_idc;
    };

    HEVCProfile general_profile;
    uint8_t general_level_idc;
    HEVCPerSubLayer<SubLayer> sub_layers;
    HEVCPerSubLayer<uint8_t> sub_layer_profile_present_flag;
    HEVCPerSubLayer<uint8_t> sub_layer_level_present_flag;

    void Decode(BitsReader& reader, uint8_t maxNumSubLayersMinus1);
    void Append(H26xBitstreamBuilder& builder, uint8_t maxNumSubLayersMinus1) const;
};

} // namespace Ostrel::Proc::CodecParsers
