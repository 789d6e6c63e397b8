#pragma once

// Cuts streams into NAL units and OBUs. It shares no code with the parsers that it helps to judge.

#include "Host/FFmpeg/FFmpeg.h"

#include <span>
#include <vector>

namespace Ostrel::Test {

class UnitSplitter
{
public:
    using Units = std::vector<std::span<const uint8_t>>;

    /// The codec is H.264, HEVC or AV1.
    explicit UnitSplitter(AVCodecID codec) : m_codec(codec) {}

    /// The units of avcC, hvcC, av1C or raw extradata, which also settles how packets are framed.
    Units SplitExtradata(std::span<const uint8_t> extradata);

    /// Both functions stop at a length that overruns the data, and leave out empty units.
    Units SplitPacket(std::span<const uint8_t> packet) const;

private:
    AVCodecID m_codec;
    size_t m_lengthSize = 0; ///< 0 for Annex B
};

} // namespace Ostrel::Test
