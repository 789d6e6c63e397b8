#pragma once

// Bitrates, in bits per second, for streams that state none.

#include "Host/FFmpeg/FFmpeg.h"

namespace Ostrel::Proc {

/// An MPEG-1 sequence header marks a variable rate with the largest value it can hold.
inline bool HasVariableBitrateMark(const AVCodecParameters& parameters)
{
    constexpr int64_t MPEG1_VARIABLE_BITRATE = 104'857'200;
    return parameters.codec_id == AV_CODEC_ID_MPEG1VIDEO && parameters.bit_rate == MPEG1_VARIABLE_BITRATE;
}

/// The rate of a whole input of that size and duration (microseconds); 0 without a duration.
int64_t OverallBitrate(int64_t fileSize, int64_t duration);

struct BitrateShares
{
    int64_t video = 0;
    int64_t audio = 0;
};

/// What each video and each audio stream without a bitrate gets of the rate that the other streams
/// leave over; defaults when they leave nothing. There must be at least one such stream.
BitrateShares ShareBitrate(int64_t leftOver, int videoStreams, int audioStreams);

} // namespace Ostrel::Proc
