// A VOB or VRO file strings recordings together whose timestamps restart or jump. Each stream is walked
// through the file to find those places, and each stretch between them gets the shift that makes it
// follow on from the one before.

#include "Proc/Parsers/Dravik/Dravik.h"

#include "Proc/Parsers/Dravik/TimestampProbes.h"

#include <glog/logging.h>

namespace Ostrel::Proc {
namespace {

// A stretch is read packet by packet up to the limit; beyond it, the walk takes a sample a step.
constexpr int64_t MIN_PROBE_LIMIT_BYTES = 20'000'000;
constexpr int64_t SAMPLE_STEP_BYTES = 10'000'000;

constexpr int64_t FIRST_TOLERANCE_PERCENT = 5;
constexpr int64_t MIN_TOLERANCE_PERCENT = 2;

StreamPoint SpanBetween(const StreamPoint& start, const StreamPoint& end)
{
    return {SubtractTime(end.pts, start.pts), end.pos - start.pos};
}

/// By how many percent the time and the bytes have grown differently; huge when either has not grown.
int64_t RateDeviation(const StreamPoint& span, const StreamPoint& longerSpan)
{
    const int64_t timeRatio = av_rescale(1000, span.pts, longerSpan.pts);
    const int64_t byteRatio = av_rescale(1000, span.pos, longerSpan.pos);
    if (timeRatio < 0 || byteRatio <= 0)
        return INT64_MAX;
    return TimeDistance(std::min(timeRatio, INT64_MAX / 100) * 100 / byteRatio, 100);
}

/// Samples on from `known` while time and bytes keep in step, as they do within one recording.
/// Returns the last byte position where they did.
int64_t WalkWhileRateHolds(AVFormatContext* context, int stream, const StreamPoint& start, const StreamPoint& known,
                           int64_t fileSize)
{
    StreamPoint span = SpanBetween(start, known);
    int64_t tolerance = FIRST_TOLERANCE_PERCENT;
    int64_t position = known.pos;
    for (int64_t steps = (fileSize - known.pos) / SAMPLE_STEP_BYTES; steps > 1; --steps)
    {
        const auto sample = ProbeFirstPacketAt(context, position + SAMPLE_STEP_BYTES, stream);
        if (!sample)
            break; // a sound track may end long before the file

        const StreamPoint longerSpan = SpanBetween(start, *sample);
        const int64_t deviation = RateDeviation(span, longerSpan);
        if (deviation > tolerance)
            break;
        tolerance = std::max(deviation, MIN_TOLERANCE_PERCENT);
        span = longerSpan;
        position += SAMPLE_STEP_BYTES;
    }
    return position;
}

/// Finds the end of the stretch that begins at `start`.
void FindStretchEnd(AVFormatContext* context, int stream, const StreamPoint& start, int64_t fileSize,
                    TimestampProbe& probe)
{
    const int64_t limit = std::max(MIN_PROBE_LIMIT_BYTES, av_rescale_rnd(probe.distance, 3, 2, AV_ROUND_DOWN));
    probe.lastPts = start.pts;
    probe.reached = start;
    if (ProbeStreamTimestamps(context, start.pos, limit, probe, stream))
        return;

    const int64_t position = WalkWhileRateHolds(context, stream, start, probe.reached, fileSize);
    if (!ProbeStreamTimestamps(context, -position, MIN_PROBE_LIMIT_BYTES, probe, stream) &&
        !ProbeStreamTimestamps(context, -position, NO_PROBE_LIMIT, probe, stream))
        probe.reached = {};
}

/// The stream's stretches, still without their shifts; none when it can't be walked.
std::vector<TimelineSegment> FindStretches(AVFormatContext* context, int stream, int64_t fileSize)
{
    const auto first = ProbeStreamStart(context, 0, stream);
    if (!first)
        return {};

    std::vector<TimelineSegment> segments;
    TimestampProbe probe;
    for (StreamPoint start = *first; start.pts != AV_NOPTS_VALUE;)
    {
        FindStretchEnd(context, stream, start, fileSize, probe);
        segments.push_back(
            {.startPts = start.pts, .endPts = probe.lastPts, .startPos = start.pos, .endPos = probe.reached.pos - 1});

        // From position 0 the probe would start over, and find the same jump for ever.
        start = {probe.reached.pts, std::max<int64_t>(probe.reached.pos, 1)};
    }
    segments.front().startPos = 0;
    segments.back().endPos = fileSize;
    return segments;
}

} // namespace

bool Dravik::BuildVOBTimeline()
{
    std::vector<int> videoStreams;
    std::vector<int> audioStreams;
    std::vector<int64_t> totals;
    bool scanned = true;
    for (uint32_t stream = 0; stream < m_streamCount; ++stream)
    {
        if (!IsVideo(Stream(stream)) && !IsAudio(Stream(stream)))
            continue;
        (IsVideo(Stream(stream)) ? videoStreams : audioStreams).push_back(stream);
        scanned = scanned && ScanStreamSegments(stream, totals);
    }

    const std::vector<int>& candidates = videoStreams.empty() ? audioStreams : videoStreams;
    m_timelineStream = candidates.empty() ? 0 : candidates.front();
    if (!scanned || totals.empty())
        return scanned;

    Context()->duration = std::ranges::max(totals);
    if (videoStreams.size() == 1)
    {
        DropPartialStreams(m_segments, m_timelineStream);
        HarmoniseTimeline(m_segments, m_timelineStream);
    }
    return true;
}

/// Adds the stream's segments to m_segments, and their length in microseconds to the totals.
bool Dravik::ScanStreamSegments(uint32_t stream, std::vector<int64_t>& totals)
{
    m_replay.Discard();
    std::vector<TimelineSegment> segments = FindStretches(Context(), stream, GetFileSize());
    SeekToByte(Context(), 0);
    if (segments.empty())
        return false;

    int64_t total = 0;
    for (size_t number = 0; TimelineSegment & segment : segments)
    {
        segment.shift = SubtractTime(total, segment.startPts);
        total = AddTime(total, segment.Length());
        VLOG(4000) << "[" << stream << "]: " << number << ": size " << segment.endPos - segment.startPos << " ---> "
                   << segment.Length() << ", start: " << segment.startPts << " (" << segment.startPos
                   << "), end: " << segment.endPts << " (" << segment.endPos << "), shift: " << segment.shift;
        ++number;
    }
    m_segments[stream] = std::move(segments);
    totals.push_back(av_rescale(total, AV_TIME_BASE, MPEG_TICKS_PER_SECOND));
    return true;
}

} // namespace Ostrel::Proc
