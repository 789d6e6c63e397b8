#pragma once

#include "Host/FFmpeg/FFmpeg.h"

#include <optional>
#include <unordered_map>

namespace Ostrel::Proc {

inline bool IsPositive(AVRational value)
{
    return value.num > 0 && value.den > 0;
}

/// The rate that a stream declares: its average rate, else its base rate. May be unknown (not positive).
inline AVRational DeclaredFrameRate(const AVStream& stream)
{
    return IsPositive(stream.avg_frame_rate) ? stream.avg_frame_rate : stream.r_frame_rate;
}

/// The rate for a description: the declared one, else one frame a tick, else 25; and no more than 240.
AVRational ChooseFrameRate(AVRational declared, AVRational timeBase);

/// 0 when the denominator is not positive.
double RationalToDouble(int64_t num, int64_t den);

/// Holds the packets of an input's first seconds against the declared frame rates.
class FrameRateMeter
{
public:
    struct Video
    {
        AVRational declaredRate;
        bool interlaced = false;
    };

    /// Takes a packet's decoding time in microseconds, which may be unset, and for a video packet what
    /// its stream declares. Returns false once there is nothing more to learn.
    bool Add(uint32_t stream, int64_t time, const std::optional<Video>& video);

    /// Whole frames per second, for the stream of the last packet, when its declared rate is wrong.
    std::optional<int> GetCorrection() const { return m_correction; }

private:
    struct Count
    {
        int64_t firstTime = AV_NOPTS_VALUE;
        int64_t packets = 0;
    };

    std::unordered_map<uint32_t, Count> m_counts;
    int64_t m_lastRate = 0;
    int m_repeats = 0;
    std::optional<int> m_correction;
};

} // namespace Ostrel::Proc
