/*
 * Undoes timestamp wraps and fits the segments of a file's streams to those of its video. Both
 * functions that change a timeline look the video stream up with at(), which throws if it is
 * missing. DropPartialStreams helps HarmoniseTimeline when it runs first, because a single stream
 * with another number of segments makes the latter do nothing.
 */
#include "Proc/Parsers/Dravik/Rules/Timestamps.h"

#include <cmath>

namespace Ostrel::Proc {
namespace {

constexpr int64_t PERIOD_33_BITS = int64_t{1} << 33;
constexpr int64_t MIDDLE_33_BITS = UINT32_MAX;
constexpr float LENGTH_TOLERANCE_PERCENT = 5;

/// The first decoding times lie a little before a stream's start, and have not wrapped.
constexpr int64_t MAX_LEAD_TICKS = 60 * MPEG_TICKS_PER_SECOND;

bool AreSimilarLengths(int64_t video, int64_t other)
{
    const auto videoLength = static_cast<float>(std::abs(video));
    const auto otherLength = static_cast<float>(std::abs(other));
    return otherLength > 0 && std::abs(videoLength / otherLength - 1) * 100 < LENGTH_TOLERANCE_PERCENT;
}

int64_t TotalLength(std::span<const TimelineSegment> segments)
{
    int64_t total = 0;
    for (const TimelineSegment& segment : segments)
        total = AddTime(total, segment.Length());
    return total;
}

} // namespace

int64_t ToStreamTime(int64_t microseconds, AVRational timeBase)
{
    const int64_t ticks = av_rescale_q(microseconds, {1, AV_TIME_BASE}, timeBase);
    // av_rescale_q reports an overflow as INT64_MIN, the same value as AV_NOPTS_VALUE, so a time
    // too large would otherwise pass for an unset one.
    if (ticks != AV_NOPTS_VALUE)
        return ticks;
    return microseconds < 0 ? -INT64_MAX : INT64_MAX;
}

int64_t UnwrapTimestamp33(int64_t shift, int64_t timestamp)
{
    // The lead matters for a start just above the middle: with a shift of 4,295,000,000, a
    // timestamp of 4,290,000,000 is below the middle but within 60 s of the start, so it stays as
    // it is.
    const bool hasWrapped = shift > MIDDLE_33_BITS && timestamp < std::min(MIDDLE_33_BITS, shift - MAX_LEAD_TICKS);
    return hasWrapped ? AddTime(timestamp, PERIOD_33_BITS) : timestamp;
}

int FindSegment(std::span<const TimelineSegment> segments, int current, int64_t position)
{
    const bool hasCurrent = current >= 0 && current < std::ssize(segments);
    if (position < 1)
        return hasCurrent ? current : 0;
    if (hasCurrent && segments[current].Holds(position))
        return current;

    // Needs segments sorted by position. A packet in a gap belongs to the segment before it: with
    // segments at bytes 0 to 400 and 500 to 900, position 450 gives index 0.
    int index = static_cast<int>(segments.size()) - 1;
    while (index >= 0 && segments[index].startPos > position)
        --index;
    return index;
}

void DropPartialStreams(Timeline& timeline, int videoStream)
{
    const size_t videoSegments = timeline.at(videoStream).size();
    const int64_t videoLength = TotalLength(timeline.at(videoStream));
    std::erase_if(timeline, [&](const auto& entry) {
        const int64_t length = TotalLength(entry.second);
        const bool isAlike = entry.second.size() == videoSegments && AreSimilarLengths(videoLength, length);
        // A stream that isn't alike still stays if it is at most a second shorter in all: against
        // a video of 900,000 ticks, 820,000 stay and 800,000 go. The video differs from itself by
        // 0 and so is kept.
        return !isAlike && SubtractTime(videoLength, length) > MPEG_TICKS_PER_SECOND;
    });
}

void HarmoniseTimeline(Timeline& timeline, int videoStream)
{
    const std::vector<TimelineSegment>& video = timeline.at(videoStream);
    if (std::ranges::any_of(timeline, [&](const auto& entry) { return entry.second.size() != video.size(); }))
        return;

    for (auto& [stream, segments] : timeline)
    {
        if (stream == videoStream)
            continue;
        for (const TimelineSegment& reference : video)
        {
            // Interleaved streams don't begin and end their segments at the same byte, so the
            // middle of the video's segment serves as the meeting point.
            const int64_t middle = AddTime(reference.startPos, reference.endPos) / 2;
            const auto match = std::ranges::find_if(segments, [&](const TimelineSegment& segment) {
                return segment.Holds(middle) && AreSimilarLengths(reference.Length(), segment.Length());
            });
            if (match != segments.end())
                match->shift = reference.shift;
        }
    }
}

} // namespace Ostrel::Proc
