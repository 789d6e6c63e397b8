#pragma once

#include "Proc/CodecParsers/HEVCCodecParams/Limits.h"

#include <vector>

namespace Ostrel::Proc::CodecParsers {

class BitsReader;
class H26xBitstreamBuilder;

/// sub_layer_hrd_parameters(), ITU-T H.265 E.2.3: one entry for each coded picture buffer.
struct HEVCSubLayerHRD
{
    static constexpr uint8_t MAX_CPB_COUNT = 32;

    struct Buffer
    {
        uint32_t bit_rate_value_minus1;
        uint32_t cpb_size_value_minus1;
        uint32_t cpb_size_du_value_minus1;
        uint32_t bit_rate_du_value_minus1;
        uint8_t cbr_flag;
    };

    /// As many as were read: a VPS of under a kilobyte can hold fourteen thousand of these structures.
    std::vector<Buffer> buffers;

    void Decode(BitsReader& reader, uint8_t cpb_cnt_minus1, bool sub_pic_hrd_params_present_flag);
    void Append(H26xBitstreamBuilder& builder, uint8_t cpb_cnt_minus1, bool sub_pic_hrd_params_present_flag) const;
};

/// hrd_parameters(), E.2.2.
struct HEVC_HRD
{
    uint8_t nal_hrd_parameters_present_flag;
    uint8_t vcl_hrd_parameters_present_flag;
    uint8_t sub_pic_hrd_params_present_flag;
    uint8_t tick_divisor_minus2;
    uint8_t du_cpb_removal_delay_increment_length_minus1;
    uint8_t sub_pic_cpb_params_in_pic_timing_sei_flag;
    uint8_t dpb_output_delay_du_length_minus1;
    uint8_t bit_rate_scale;
    uint8_t cpb_size_scale;
    uint8_t cpb_size_du_scale;
    uint8_t initial_cpb_removal_delay_length_minus1;
    uint8_t au_cpb_removal_delay_length_minus1;
    uint8_t dpb_output_delay_length_minus1;
    HEVCPerSubLayer<uint8_t> fixed_pic_rate_general_flag;
    HEVCPerSubLayer<uint8_t> fixed_pic_rate_within_cvs_flag; ///< 1 under fixed_pic_rate_general_flag
    HEVCPerSubLayer<uint16_t> elemental_duration_in_tc_minus1;
    HEVCPerSubLayer<uint8_t> low_delay_hrd_flag;
    HEVCPerSubLayer<uint8_t> cpb_cnt_minus1;
    HEVCPerSubLayer<HEVCSubLayerHRD> nal_sub_layers;
    HEVCPerSubLayer<HEVCSubLayerHRD> vcl_sub_layers;

    /// Without the common information the three delay lengths are 23, and nothing is taken over from an
    /// earlier structure.
    void Decode(BitsReader& reader, bool commonInfPresentFlag, uint8_t maxNumSubLayersMinus1);
    void Append(H26xBitstreamBuilder& builder, bool commonInfPresentFlag, uint8_t maxNumSubLayersMinus1) const;
};

} // namespace Ostrel::Proc::CodecParsers
