#pragma once

// Ways of looking at one stream's timestamps in an MPEG program stream. They all move the input, and
// see only the stream's packets that have a pts.

#include "Host/FFmpeg/FFmpeg.h"

#include <optional>

namespace Ostrel::Proc {

struct StreamPoint
{
    int64_t pts = AV_NOPTS_VALUE;
    int64_t pos = -1; ///< in bytes
};

struct PacketTiming
{
    int64_t pts = 0;
    int64_t pos = 0;
    int64_t duration = 0;
    int64_t size = 0;
};

/// The stream's next packet; nothing at the end of the input.
std::optional<PacketTiming> ReadStreamPacketTiming(AVFormatContext* context, int stream);

/// The stream's first packet from that byte position on.
std::optional<StreamPoint> ProbeFirstPacketAt(AVFormatContext* context, int64_t position, int stream);

/// The same, with the smallest pts of the first few packets. Leaves the input behind the first one.
std::optional<StreamPoint> ProbeStreamStart(AVFormatContext* context, int64_t position, int stream);

struct TimestampProbe
{
    int64_t lastPts = 0; ///< in: the largest pts so far; out: the end of the stretch, when it was found
    StreamPoint reached; ///< the next stretch's start, without a pts at the end of the input; or where the limit struck
    int64_t distance = 0; ///< how many bytes the probe went
};

constexpr int64_t NO_PROBE_LIMIT = 0;

/// Reads on to the next jump of the timestamps or to the end of the input; false when it meets the
/// byte limit first, or can't start. A position above 0 is where the input stands. Any other makes
/// the probe seek to its negation and start afresh.
bool ProbeStreamTimestamps(AVFormatContext* context, int64_t position, int64_t limit, TimestampProbe& probe,
                           int stream);

} // namespace Ostrel::Proc
