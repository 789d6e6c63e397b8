/*
 * Chooses the frame rate to describe a stream with, and measures from the first packets whether
 * the declared one holds. Packets are counted for each stream, but the last reading, its run of
 * repeats and the correction belong to the whole meter. So packets go to Add in reading order
 * until it returns false, and GetCorrection then speaks for the stream of that last packet.
 */
#include "Proc/Parsers/Dravik/Rules/FrameRate.h"

#include "Proc/Parsers/Dravik/Rules/Timestamps.h"

namespace Ostrel::Proc {
namespace {

constexpr AVRational DEFAULT_RATE = {25, 1};
constexpr int MAX_DESCRIBED_RATE = 240;

// Spans of decoding time, in microseconds.
constexpr int64_t MIN_SPAN = 500'000;
constexpr int64_t CONCLUSIVE_SPAN = 3'000'000;
constexpr int64_t MAX_SPAN = 5'000'000;

constexpr int64_t MIN_PACKETS = 10;
constexpr int CONCLUSIVE_REPEATS = 6;
constexpr int64_t TOLERANCE_PERCENT = 9;

/// Fewer frames than this may be a still scene in a stream of variable rate.
constexpr int64_t MIN_MEASURED_RATE = 25;

bool AgreesWith(const FrameRateMeter::Video& video, int64_t rate)
{
    // In whole percent of the declared rate: 30 against 30000/1001 gives 100, and 50 against 25
    // gives 200, which passes for interlaced video only.
    const int64_t percent = av_rescale(rate * 100, video.declaredRate.den, video.declaredRate.num);
    const auto isNear = [&](int64_t goal) {
        return percent >= goal - TOLERANCE_PERCENT && percent <= goal + TOLERANCE_PERCENT;
    };

    // Interlaced video may come as one packet a field.
    return isNear(100) || (video.interlaced && isNear(200));
}

} // namespace

AVRational ChooseFrameRate(AVRational declared, AVRational timeBase)
{
    const AVRational rate = IsPositive(declared) ? declared : av_inv_q(timeBase);
    if (!IsPositive(rate))
        return DEFAULT_RATE;
    return rate.num / rate.den > MAX_DESCRIBED_RATE ? AVRational{MAX_DESCRIBED_RATE, 1} : rate;
}

double RationalToDouble(int64_t num, int64_t den)
{
    return den > 0 ? static_cast<double>(num) / static_cast<double>(den) : 0;
}

bool FrameRateMeter::Add(uint32_t stream, int64_t time, const std::optional<Video>& video)
{
    Count& count = m_counts[stream];
    if (time != AV_NOPTS_VALUE && count.firstTime == AV_NOPTS_VALUE)
        count = {.firstTime = time};
    ++count.packets;

    const int64_t span = SubtractTime(time, count.firstTime);
    if (span > MAX_SPAN)
        return false;
    if (span == AV_NOPTS_VALUE || span == 0 || !video || count.packets < MIN_PACKETS)
        return true;

    // The first packet only opens the span, so 76 packets over 3 s give 25. A time before the
    // first one gives 0 and restarts the count below.
    const int64_t rate = span > 0 ? av_rescale(count.packets - 1, AV_TIME_BASE, span) : 0;
    m_repeats = rate == m_lastRate ? m_repeats + 1 : 0;
    m_lastRate = rate;
    if (rate < MIN_MEASURED_RATE)
    {
        count.packets = 0;
        return true;
    }
    if (span <= MIN_SPAN)
        return true;
    if (AgreesWith(*video, rate))
        return false;
    // Six repeats are seven equal readings in a row. An unsteady rate has to wait until more than
    // 3 s have passed.
    if (span > CONCLUSIVE_SPAN || m_repeats >= CONCLUSIVE_REPEATS)
        m_correction = static_cast<int>(std::min<int64_t>(rate, INT32_MAX));
    return !m_correction;
}

} // namespace Ostrel::Proc
