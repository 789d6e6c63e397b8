#pragma once

#include "Host/Conf/ColorSpace.h"

#include <cstdint>

namespace Ostrel::Proc::CodecParsers {

class BitsReader;
class H26xBitstreamBuilder;

/// The head of vui_parameters(), which ITU-T H.264 E.1.1 and ITU-T H.265 E.2.1 have in common.
struct VUIHeader
{
    static constexpr uint8_t EXTENDED_SAR = 255;
    static constexpr uint8_t VIDEO_FORMAT_UNSPECIFIED = 5;

    uint8_t aspect_ratio_info_present_flag;
    uint8_t aspect_ratio_idc;
    uint16_t sar_width; ///< also filled for a predefined ratio; 0:1 when unknown
    uint16_t sar_height;
    uint8_t overscan_info_present_flag;
    uint8_t overscan_appropriate_flag;
    uint8_t video_signal_type_present_flag;
    uint8_t video_format;
    uint8_t video_full_range_flag;
    uint8_t colour_description_present_flag;
    uint8_t colour_primaries;
    uint8_t transfer_characteristics;
    uint8_t matrix_coefficients;
    uint8_t chroma_loc_info_present_flag;
    uint8_t chroma_sample_loc_type_top_field;
    uint8_t chroma_sample_loc_type_bottom_field;

    /// A field that the stream leaves out keeps its value.
    void Decode(BitsReader& reader);
    void Append(H26xBitstreamBuilder& builder) const;

    /// Unspecified without a colour description.
    Conf::ColorSpace GetColorSpace() const;

    /// A colour space with a reserved code point removes the colour description.
    void SetColorSpace(const Conf::ColorSpace& colorSpace);
};

} // namespace Ostrel::Proc::CodecParsers
