/*
 * Looks for jumps in one stream's timestamps by reading its packets from a byte position on. All
 * probes share the position of the input: each reads from where the one before left it, unless it
 * seeks first. After a jump, ProbeStreamTimestamps has read up to ten packets beyond it to find
 * the lowest pts, so the input no longer stands at the point it reports.
 */
#include "Proc/Parsers/Dravik/TimestampProbes.h"

#include "Host/FFmpeg/FormatUtils.h"
#include "Proc/Parsers/Dravik/PacketReplay.h"
#include "Proc/Parsers/Dravik/Rules/Timestamps.h"

namespace Ostrel::Proc {
namespace {

/// About eleven seconds of the 90 kHz clock.
constexpr int64_t MAX_CONTINUOUS_STEP = 1'000'000;

/// B-frames put the earliest picture among the packets after the first.
constexpr int REORDER_WINDOW = 10;

// The count is tested before the read, so no packet beyond the window is consumed. At the end of
// the input the lowest pts so far stands.
int64_t LowestPts(AVFormatContext* context, int stream, int64_t pts, int packetCount)
{
    for (std::optional<PacketTiming> packet; packetCount-- > 0 && (packet = ReadStreamPacketTiming(context, stream));)
        pts = std::min(pts, packet->pts);
    return pts;
}

} // namespace

std::optional<PacketTiming> ReadStreamPacketTiming(AVFormatContext* context, int stream)
{
    while (const PacketPtr packet = ReadAVPacket(context))
    {
        if (packet->stream_index == stream && packet->pts != AV_NOPTS_VALUE)
            return PacketTiming{packet->pts, packet->pos, packet->duration, packet->size};
    }
    return std::nullopt;
}

std::optional<StreamPoint> ProbeFirstPacketAt(AVFormatContext* context, int64_t position, int stream)
{
    const auto packet = SeekToByte(context, position) >= 0 ? ReadStreamPacketTiming(context, stream) : std::nullopt;
    if (!packet)
        return std::nullopt;
    return StreamPoint{packet->pts, packet->pos >= 0 ? packet->pos : position};
}

std::optional<StreamPoint> ProbeStreamStart(AVFormatContext* context, int64_t position, int stream)
{
    auto start = ProbeFirstPacketAt(context, position, stream);
    if (start)
    {
        // The first packet is already read and counts as one of the window. Looking ahead moves
        // the input, so the second probe seeks back to leave it behind that first packet again.
        start->pts = LowestPts(context, stream, start->pts, REORDER_WINDOW - 1);
        ProbeFirstPacketAt(context, position, stream);
    }
    return start;
}

bool ProbeStreamTimestamps(AVFormatContext* context, int64_t position, int64_t limit, TimestampProbe& probe, int stream)
{
    // When going on, the largest pts comes from the caller, since the packets that held it are
    // already read. A position of -2048 seeks to byte 2048 instead.
    const auto start =
        position > 0 ? StreamPoint{probe.lastPts, position} : ProbeFirstPacketAt(context, -position, stream);
    if (!start)
        return false;

    int64_t maxPts = start->pts;
    PacketTiming accepted = {.pos = start->pos};
    const auto stretchEnd = [&] { return AddTime(AddTime(maxPts, accepted.duration), accepted.duration); };

    while (auto packet = ReadStreamPacketTiming(context, stream))
    {
        // Of the packets that a parser cuts from one PES packet, only the first has a position.
        if (packet->pos < 0)
            packet->pos = accepted.pos + accepted.size;
        // Keeps positions from running backwards, so the distance can't become negative.
        if (packet->pos < accepted.pos)
            continue;

        probe.reached = {packet->pts, packet->pos};
        probe.distance = packet->pos - start->pos;
        // Compared with the largest pts, not the last one, and in both directions. This comes
        // before the limit, so a jump in the packet that crosses the limit is still found.
        if (TimeDistance(packet->pts, maxPts) > MAX_CONTINUOUS_STEP)
        {
            probe.lastPts = stretchEnd();
            probe.reached.pts = LowestPts(context, stream, packet->pts, REORDER_WINDOW);
            return true;
        }
        if (limit != NO_PROBE_LIMIT && probe.distance > limit)
            return false;
        maxPts = std::max(maxPts, packet->pts);
        accepted = *packet;
    }
    probe.lastPts = stretchEnd();
    // The missing pts tells the caller that the input ended here and no further stretch follows.
    probe.reached = {AV_NOPTS_VALUE, accepted.pos};
    return true;
}

} // namespace Ostrel::Proc
