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

private:
    struct Stream
    {
        int64_t lastDts = AV_NOPTS_VALUE;
        int64_t nextDts = AV_NOPTS_VALUE;
        int64_t shift = 0; // that repairs a unit whose own timestamps leapt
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
    int64_t m_repair = 0;               // the latest shift that a leaping unit called for, in any stream
    int32_t m_refStream = -1;
};

} // namespace Ostrel::Proc
