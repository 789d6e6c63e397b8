#pragma once

#include <cstdint>

namespace Ostrel::Proc::CodecParsers {

/// A level number is a level_idc: 31 is level 3.1. Level 1b has a number of its own.
constexpr uint8_t H264_LEVEL_1B = 9;

/// No level lets the decoded picture buffer hold more frames, ITU-T H.264 A.3.1.
constexpr uint32_t H264_MAX_DPB_FRAMES = 16;

/// The MaxFS of the highest levels.
constexpr uint32_t H264_MAX_MACROBLOCKS = 139264;

/// A row of Table A-1.
struct H264LevelLimits
{
    uint32_t MaxMBPS = 0;   ///< macroblocks per second
    uint32_t MaxFS = 0;     ///< macroblocks per frame
    uint32_t MaxDpbMbs = 0; ///< macroblocks in the decoded picture buffer
    uint32_t MaxBR = 0;     ///< in units of the profile's cpbBrVclFactor bits per second
};

} // namespace Ostrel::Proc::CodecParsers
