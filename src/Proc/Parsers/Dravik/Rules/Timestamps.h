#pragma once

// Timestamp arithmetic, safe for any value that a file can hold.

#include "Host/FFmpeg/FFmpeg.h"

#include <algorithm>
#include <map>
#include <span>
#include <vector>

namespace Ostrel::Proc {

constexpr int64_t MPEG_TICKS_PER_SECOND = 90'000;

/// Sum and difference stop at the ends of the range, and never come out as AV_NOPTS_VALUE by accident.
/// An unset time stays unset.
inline int64_t AddTime(int64_t time, int64_t amount)
{
    return time == AV_NOPTS_VALUE ? time : std::max(av_sat_add64(time, amount), -INT64_MAX);
}

inline int64_t SubtractTime(int64_t time, int64_t amount)
{
    return time == AV_NOPTS_VALUE ? time : std::max(av_sat_sub64(time, amount), -INT64_MAX);
}

/// How far two set times lie apart.
inline int64_t TimeDistance(int64_t first, int64_t second)
{
    return std::abs(SubtractTime(first, second));
}

/// Microseconds in ticks of the time base, stopping at the ends of the range.
int64_t ToStreamTime(int64_t microseconds, AVRational timeBase);

/// Undoes the wrap of a 33-bit MPEG timestamp (ISO/IEC 13818-1) in a stream that began, at `shift`,
/// in the upper half of the range.
int64_t UnwrapTimestamp33(int64_t shift, int64_t timestamp);

/// A stretch of a VOB or VRO stream whose timestamps run without a jump.
struct TimelineSegment
{
    int64_t startPts = AV_NOPTS_VALUE;
    int64_t endPts = AV_NOPTS_VALUE;
    int64_t shift = 0; ///< added to the timestamps, to follow on from the stretches before
    int64_t startPos = -1;
    int64_t endPos = -1;

    int64_t Length() const { return SubtractTime(endPts, startPts); }
    bool Holds(int64_t position) const { return startPos <= position && position <= endPos; }
};

/// Each stream's segments, in file order.
using Timeline = std::map<int, std::vector<TimelineSegment>>;

/// The index of the segment for a packet at that byte position, given the previous packet's; -1
/// before the first segment. A packet without a position stays where the previous one was.
int FindSegment(std::span<const TimelineSegment> segments, int current, int64_t position);

/// Takes out the streams that only a part of the file has, so that they follow the video's segments.
/// Laid end to end from time 0, their own would run ahead of the picture.
void DropPartialStreams(Timeline& timeline, int videoStream);

/// Keeps sound and picture together: where all streams have as many segments as the video, a segment
/// takes the shift of the video segment that it overlaps, if their lengths agree within 5 %.
void HarmoniseTimeline(Timeline& timeline, int videoStream);

} // namespace Ostrel::Proc
