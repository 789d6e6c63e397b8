#include "Proc/Parsers/Dravik/TitleClock.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace Ostrel::Proc {
namespace {

bool IsSet(int64_t timestamp)
{
    return timestamp != AV_NOPTS_VALUE;
}

bool HasLeapt(int64_t expected, int64_t actual)
{
    return !IsSet(expected) || std::abs(actual - expected) >= TitleClock::JUMP_THRESHOLD;
}

// All later packets of the stream will have to move as far.
void MoveTo(AVPacket& packet, int64_t dts)
{
    if (IsSet(packet.pts))
        packet.pts += dts - packet.dts;
    packet.dts = dts;
}

// For a packet whose time is right, where that of the one before was not: the piece of a frame
// that a seek landed in, sound that outlasts its cell, or damage. The stream stays in step.
void StepBehind(AVPacket& packet, int64_t lastDts)
{
    packet.dts = lastDts + 1;
    if (IsSet(packet.pts))
        packet.pts = std::max(packet.pts, packet.dts);
}

bool IsContinuous(AVMediaType type)
{
    // Subtitles come with long pauses between them.
    return type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO;
}

// How far to move a packet of a continuous stream where the title's timestamps count from the origin,
// and where a damaged unit may still have leapt alone. `time` is its dts, or its pts, after the origin;
// `shift` moves the stream's packets so far, `expected` is the time at which the stream goes on (unset
// for its first packet), and `repair` is the latest shift that such a leap called for, in any stream.
int64_t FindShift(int64_t time, int64_t navigationTime, int64_t shift, int64_t expected, int64_t repair)
{
    if (IsSet(expected) && !HasLeapt(expected, time + shift))
        return shift;
    // The times are true again, or the stream resumes after a pause.
    if (!HasLeapt(navigationTime, time))
        return 0;
    // A leap that the navigation doesn't show: the stream goes on where it stood.
    if (IsSet(expected))
        return expected - time;
    // The first packet after a seek. One far behind its unit's start lies in a damaged unit; one far
    // beyond it may lie in a unit that lasts longer than the format allows.
    if (time > navigationTime)
        return 0;
    return HasLeapt(navigationTime, time + repair) ? navigationTime - time : repair;
}

} // namespace

void TitleClock::Retime(AVPacket& packet, AVMediaType type, const Navigation& navigation)
{
    if (m_refStream < 0)
        m_refStream = packet.stream_index;
    if (packet.stream_index == m_refStream && IsSet(packet.pts))
        FollowReference(packet, type, navigation);

    // Reading may begin with a subtitle, or with a picture that has no pts.
    if (!IsSet(m_ptsOffset) && navigation.origin)
        m_ptsOffset = *navigation.origin;

    ApplyOffset(packet);
    if (navigation.origin && IsContinuous(type))
        RepairLeap(packet, navigation.time);
    KeepDtsGrowing(packet, navigation.origin.has_value());
}

TitleClock::Stream& TitleClock::StreamOf(const AVPacket& packet)
{
    if (packet.stream_index >= std::ssize(m_streams))
        m_streams.resize(packet.stream_index + 1);
    return m_streams[packet.stream_index];
}

void TitleClock::FollowReference(const AVPacket& packet, AVMediaType type, const Navigation& navigation)
{
    const bool hasNavigationLeapt = HasLeapt(m_navTime, navigation.time);
    m_navTime = navigation.time;

    const int64_t expected = std::exchange(m_nextPts, packet.pts + packet.duration);

    if (!IsContinuous(type) || !HasLeapt(expected, packet.pts))
        return;

    if (navigation.origin)
        m_ptsOffset = *navigation.origin;
    else if (IsSet(m_ptsOffset) && !hasNavigationLeapt)
        m_ptsOffset += packet.pts - expected;
    else
        m_ptsOffset = packet.pts - navigation.time;
}

void TitleClock::ApplyOffset(AVPacket& packet) const
{
    if (IsSet(m_ptsOffset) && IsSet(packet.pts))
        packet.pts -= m_ptsOffset;
    if (IsSet(m_ptsOffset) && IsSet(packet.dts))
        packet.dts -= m_ptsOffset;
}

// A unit whose own timestamps leapt, while its navigation pack agrees with the units around it.
void TitleClock::RepairLeap(AVPacket& packet, int64_t navigationTime)
{
    const int64_t time = IsSet(packet.dts) ? packet.dts : packet.pts;
    if (!IsSet(time))
        return;

    // The navigation tells when the unit's first picture is shown, and that is decoded earlier.
    const int64_t lead = IsSet(packet.pts) && IsSet(packet.dts) ? packet.pts - packet.dts : 0;
    Stream& stream = StreamOf(packet);
    const int64_t shift = FindShift(time, navigationTime - lead, stream.shift, stream.nextDts, m_repair);
    if (shift != 0 && shift != stream.shift)
        m_repair = shift;
    stream.shift = shift;

    if (IsSet(packet.pts))
        packet.pts += shift;
    if (IsSet(packet.dts))
        packet.dts += shift;
}

void TitleClock::KeepDtsGrowing(AVPacket& packet, bool isExact)
{
    if (!IsSet(packet.dts))
        return;

    Stream& stream = StreamOf(packet);

    if (IsSet(stream.nextDts) && packet.dts <= stream.lastDts)
    {
        if (isExact)
            StepBehind(packet, stream.lastDts);
        else
            MoveTo(packet, stream.nextDts);
    }
    stream.lastDts = packet.dts;
    stream.nextDts = packet.dts + packet.duration;
}

} // namespace Ostrel::Proc
