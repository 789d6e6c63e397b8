/*
 * Weighs the durations that the container and the chosen stream state against the one that size
 * and bitrate suggest. Early returns settle special cases; the other checks only withdraw trust,
 * and what remains is taken in the order container, streams, scan.
 */
#include "Proc/Parsers/Dravik/Rules/Duration.h"

#include "Proc/Parsers/Dravik/Rules/Timestamps.h"

namespace Ostrel::Proc {
namespace {

constexpr int64_t SECOND = AV_TIME_BASE;
constexpr int64_t ESTIMATE_TOLERANCE = 5 * SECOND;

/// Up to this size a scan is cheap enough to settle a doubt.
constexpr int64_t SMALL_FILE_BYTES = 30'000'000;

} // namespace

int64_t DurationEvidence::Estimate() const
{
    const int64_t estimate = bitrate > 0 ? av_rescale(8 * SECOND, fileSize, bitrate) : 0;
    // av_rescale reports overflow as INT64_MIN, which is also AV_NOPTS_VALUE; it has to count as
    // very long, not very short. Normally, 1,000,000 bytes at 800,000 bit/s give 10 seconds.
    return estimate == AV_NOPTS_VALUE ? INT64_MAX : estimate;
}

DurationSource ChooseDurationSource(const DurationEvidence& evidence)
{
    bool containerUsable = evidence.container > 0 && evidence.container <= UNKNOWN_DURATION;
    bool streamsUsable = evidence.streams < UNKNOWN_DURATION;
    const bool isSmall = evidence.fileSize <= SMALL_FILE_BYTES;

    if (evidence.isFLV && containerUsable && !streamsUsable && !isSmall)
        return DurationSource::Container;
    if (evidence.statesOnlyGuesses)
        containerUsable = streamsUsable = false;

    if (evidence.fileSize > 0)
    {
        if (evidence.isNamedVOB)
            return DurationSource::Estimate;
        if (evidence.bitrate <= 0)
            containerUsable = false;

        // Recorders of live streams write FLV and ASF headers before they know the duration.
        const bool disagrees = TimeDistance(evidence.Estimate(), evidence.container) > ESTIMATE_TOLERANCE;
        if (disagrees && evidence.isFLV && !streamsUsable)
            containerUsable = false;
        if (disagrees && isSmall && (evidence.isFLV || evidence.isASF))
            containerUsable = streamsUsable = false;
    }

    // A stream duration below one second leads to a scan even if the container's is usable, except
    // for an image.
    if (evidence.streams < SECOND && !evidence.isImage)
        return DurationSource::Scan;
    if (containerUsable)
        return DurationSource::Container;
    return streamsUsable ? DurationSource::Streams : DurationSource::Scan;
}

} // namespace Ostrel::Proc
