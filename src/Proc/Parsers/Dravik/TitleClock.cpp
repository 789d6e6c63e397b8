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
    if (HasLeapt(lastDts, packet.dts))
        return;
    packet.dts = lastDts + 1;
    if (IsSet(packet.pts))
        packet.pts = std::max(packet.pts, packet.dts);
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
    KeepDtsGrowing(packet, navigation.origin.has_value());
}

void TitleClock::FollowReference(const AVPacket& packet, AVMediaType type, const Navigation& navigation)
{
    const bool hasNavigationLeapt = HasLeapt(m_navTime, navigation.time);
    m_navTime = navigation.time;

    const int64_t expected = std::exchange(m_nextPts, packet.pts + packet.duration);

    // Subtitles come with long pauses between them.
    const bool isContinuous = type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO;
    if (!isContinuous || !HasLeapt(expected, packet.pts))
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

void TitleClock::KeepDtsGrowing(AVPacket& packet, bool isExact)
{
    if (!IsSet(packet.dts))
        return;

    if (packet.stream_index >= std::ssize(m_streams))
        m_streams.resize(packet.stream_index + 1);
    Stream& stream = m_streams[packet.stream_index];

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
