#pragma once

#include "Proc/CodecParsers/HEVCCodecParams/Limits.h"

namespace Ostrel::Proc::CodecParsers {

class BitsReader;
class H26xBitstreamBuilder;
struct HEVC_SPS;

/// st_ref_pic_set(), ITU-T H.265 7.3.7. Its stRpsIdx follows from where the record lies: in the array of
/// the given SPS, or anywhere else for the set of a slice segment header.
struct HEVCShortTermRefPicSet
{
    uint8_t inter_ref_pic_set_prediction_flag;
    uint8_t delta_idx_minus1;
    uint8_t delta_rps_sign;
    uint16_t abs_delta_rps_minus1;
    HEVCPerReference<uint8_t> used_by_curr_pic_flag;
    HEVCPerReference<uint8_t> use_delta_flag; ///< 1 under used_by_curr_pic_flag

    // The explicit form. Decode derives it for a predicted set too.
    uint8_t num_negative_pics;
    uint8_t num_positive_pics;
    HEVCPerReference<uint16_t> delta_poc_s0_minus1;
    HEVCPerReference<uint8_t> used_by_curr_pic_s0_flag;
    HEVCPerReference<uint16_t> delta_poc_s1_minus1;
    HEVCPerReference<uint8_t> used_by_curr_pic_s1_flag;

    /// The SPS must hold num_short_term_ref_pic_sets and the sets before this one.
    void Decode(BitsReader& reader, const HEVC_SPS& sps);

    /// A predicted set is written as a prediction, whatever its explicit form holds.
    void Append(H26xBitstreamBuilder& builder, const HEVC_SPS& sps) const;

    int GetNumDeltaPocs() const { return num_negative_pics + num_positive_pics; }
};

} // namespace Ostrel::Proc::CodecParsers
