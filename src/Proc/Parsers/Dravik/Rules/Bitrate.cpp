/*
 * Derives bitrates from file size and duration, and divides what is left among streams.
 */
#include "Proc/Parsers/Dravik/Rules/Bitrate.h"

#include <algorithm>

namespace Ostrel::Proc {
namespace {

constexpr int64_t MIN_OVERALL_BITRATE = 1024;
constexpr int64_t MAX_OVERALL_BITRATE = INT32_MAX;
constexpr BitrateShares DEFAULT_SHARES = {.video = 4'000'000, .audio = 256'000};

} // namespace

int64_t OverallBitrate(int64_t fileSize, int64_t duration)
{
    if (duration <= 0)
        return 0;
    const int64_t bytesPerSecond = av_rescale(fileSize, AV_TIME_BASE, duration);
    // A negative result is av_rescale's sign of overflow. Comparing before the multiplication
    // keeps the product within the maximum.
    if (bytesPerSecond < 0 || bytesPerSecond > MAX_OVERALL_BITRATE / 8)
        return MAX_OVERALL_BITRATE;
    return std::max(bytesPerSecond * 8, MIN_OVERALL_BITRATE);
}

BitrateShares ShareBitrate(int64_t leftOver, int videoStreams, int audioStreams)
{
    if (leftOver <= 0)
        return DEFAULT_SHARES;
    const int64_t share = leftOver / (videoStreams + audioStreams);
    // With 5,000,000 left for one video and two audio streams, each audio stream gets 256,000 and
    // the video 4,488,000.
    if (videoStreams == 0 || audioStreams == 0 || share < DEFAULT_SHARES.audio)
        return {share, share};
    return {.video = (leftOver - audioStreams * DEFAULT_SHARES.audio) / videoStreams, .audio = DEFAULT_SHARES.audio};
}

} // namespace Ostrel::Proc
