#pragma once

#include "Host/FFmpeg/FFmpeg.h"

#include <optional>
#include <vector>

namespace Ostrel::Proc {

/// Turns the timestamps of a DVD title, which may leap, into times that run on from the title's start.
///
/// It follows one reference stream, that of the first packet, and moves all streams by the same
/// offset. All values are 90 kHz ticks; timestamps are as the program stream demuxer gives them.
/// A clock serves one stretch of reading: a seek needs a new one.
class TitleClock
{
public:
    /// A difference from which on a timestamp, or the navigation time, has leapt.
    static constexpr int64_t JUMP_THRESHOLD = 270'000;

    /// What the navigation says about the read position.
    struct Navigation
    {
        int64_t time = 0;

        /// The timestamp that stands for time 0, where that is known. It is exact, which the
        /// difference between a packet's timestamp and `time` is not.
        std::optional<int64_t> origin;
    };

    /// Rewrites pts and dts.
    void Retime(AVPacket& packet, AVMediaType type, const Navigation& navigation);

    /// How far to move a packet of a continuous stream where the title's timestamps count from the
    /// origin, and where a damaged unit may still have leapt alone. `time` is its dts, or its pts,
    /// after the origin; `shift` moves the stream's packets so far, `expected` is the time at which
    /// the stream goes on (unset for its first packet), and `repair` is the last shift that such
    /// a leap has called for, in any stream.
    static int64_t FindShift(int64_t time, int64_t navigationTime, int64_t shift, int64_t expected, int64_t repair);

private:
    struct Stream
    {
        int64_t lastDts = AV_NOPTS_VALUE;
        int64_t nextDts = AV_NOPTS_VALUE;
        int64_t shift = 0;
    };

    Stream& StreamOf(const AVPacket& packet);
    void FollowReference(const AVPacket& packet, AVMediaType type, const Navigation& navigation);
    void ApplyOffset(AVPacket& packet) const;
    void RepairLeap(AVPacket& packet, int64_t navigationTime);
    void KeepDtsGrowing(AVPacket& packet, bool isExact);

    int64_t m_navTime = AV_NOPTS_VALUE;
    int64_t m_ptsOffset = AV_NOPTS_VALUE;
    int64_t m_nextPts = AV_NOPTS_VALUE; // of the reference stream, before the offset
    std::vector<Stream> m_streams;      // after it
    int64_t m_repair = 0;
    int32_t m_refStream = -1;
};

} // namespace Ostrel::Proc
