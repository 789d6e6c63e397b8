#pragma once

#include "Host/Core/Blob.h"
#include "Proc/CodecParsers/AV1CodecParser/OBU.h"

#include <vector>

namespace Ostrel::Proc::CodecParsers {

/// The first four bytes of an av1C box's payload. Whole OBUs follow them.
struct AV1CodecConfigurationRecord
{
    uint8_t marker = 0;
    uint8_t version = 0;
    uint8_t seq_profile = 0;
    uint8_t seq_level_idx_0 = 0;
    uint8_t seq_tier_0 = 0;
    uint8_t high_bitdepth = 0;
    uint8_t twelve_bit = 0;
    uint8_t monochrome = 0;
    uint8_t chroma_subsampling_x = 0;
    uint8_t chroma_subsampling_y = 0;
    uint8_t chroma_sample_position = 0;
    uint8_t initial_presentation_delay_present = 0;
    uint8_t initial_presentation_delay_minus_one = 0;

    void Decode(BitsReader& reader);
};

/// An av1C payload that holds the last sequence header, then the metadata OBUs. Raises when there is no
/// sequence header, or when any of them can't be decoded.
boost::intrusive_ptr<IBlob> ObusToAV1C(const std::vector<OBUSpan>& obus);

} // namespace Ostrel::Proc::CodecParsers
