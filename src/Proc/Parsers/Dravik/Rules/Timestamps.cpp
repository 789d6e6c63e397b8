#include "Proc/Parsers/Dravik/Rules/Timestamps.h"

#include <cmath>

namespace Ostrel::Proc {
namespace {

constexpr int64_t PERIOD_33_BITS = int64_t{1} << 33;
constexpr int64_t MIDDLE_33_BITS = UINT32_MAX;
constexpr float LENGTH_TOLERANCE_PERCENT = 5;

bool HaveSimilarLength(const TimelineSegment& video, const TimelineSegment& other)
{
    const auto videoLength = static_cast<float>(std::abs(video.Length()));
    const auto otherLength = static_cast<float>(std::abs(other.Length()));
    return otherLength > 0 && std::abs(videoLength / otherLength - 1) * 100 < LENGTH_TOLERANCE_PERCENT;
}

} // namespace

int64_t ToStreamTime(int64_t microseconds, AVRational timeBase)
{
    const int64_t ticks = av_rescale_q(microseconds, {1, AV_TIME_BASE}, timeBase);
    if (ticks != AV_NOPTS_VALUE)
        return ticks;
    return microseconds < 0 ? -INT64_MAX : INT64_MAX;
}

int64_t UnwrapTimestamp33(int64_t shift, int64_t timestamp)
{
    return shift > MIDDLE_33_BITS && timestamp < MIDDLE_33_BITS ? AddTime(timestamp, PERIOD_33_BITS) : timestamp;
}

int FindSegment(std::span<const TimelineSegment> segments, int current, int64_t position)
{
    const bool hasCurrent = current >= 0 && current < std::ssize(segments);
    if (position < 1)
        return hasCurrent ? current : 0;
    if (hasCurrent && segments[current].Holds(position))
        return current;

    int index = static_cast<int>(segments.size()) - 1;
    while (index >= 0 && segments[index].startPos > position)
        --index;
    return index;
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
            const int64_t middle = AddTime(reference.startPos, reference.endPos) / 2;
            const auto match = std::ranges::find_if(segments, [&](const TimelineSegment& segment) {
                return segment.Holds(middle) && HaveSimilarLength(reference, segment);
            });
            if (match != segments.end())
                match->shift = reference.shift;
        }
    }
}

} // namespace Ostrel::Proc
