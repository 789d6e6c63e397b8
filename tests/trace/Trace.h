#pragma once

// FFmpeg's own reading of H.264, HEVC and AV1 headers, taken from its trace_headers filter.

#include "Host/FFmpeg/FFmpeg.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct AVBSFContext;

namespace Ostrel::Test {

struct TracedField
{
    std::string name; ///< with its subscripts: "delta_scale[3]"
    int64_t value = 0;
    size_t position = 0; ///< in bits from the unit's first byte, without emulation prevention
    size_t size = 0;     ///< in bits
    size_t section = 0;  ///< the index of the title that it stands under
};

/// One NAL unit or OBU.
struct TracedUnit
{
    /// With its header and emulation prevention; without start code, length prefix or a NAL unit's
    /// trailing zero bytes. Borrowed, and never empty.
    std::span<const uint8_t> bytes;
    uint32_t type = 0; ///< nal_unit_type or obu_type

    /// "Sequence Parameter Set"; an SEI unit has one more for each message, an OBU begins with "OBU header".
    /// Empty when FFmpeg does not read this kind of unit.
    std::vector<std::string> titles;
    std::vector<TracedField> fields;

    /// Why FFmpeg gave up on the unit, or empty. The fields are then those that it had read so far.
    std::string refusal;

    bool IsRefused() const { return !refusal.empty(); }
};

/// Traces the units of one stream in order, one at a time, so that a refused unit hides no other.
/// It takes over FFmpeg's log for the rest of the process.
class Tracer
{
public:
    explicit Tracer(AVCodecID codec);

    TracedUnit Trace(std::span<const uint8_t> unit);

private:
    AVCodecID m_codec;
    std::shared_ptr<AVBSFContext> m_filter;
};

/// Takes a unit and its place: "extradata" or "packet 12".
using UnitVisitor = std::function<void(const TracedUnit& unit, const std::string& place)>;

/// Gives the visitor for a stream, or an empty one to leave the stream out.
using StreamVisitor = std::function<UnitVisitor(AVCodecID codec, int streamIndex)>;

/// Traces the extradata, then the packets, of each H.264, HEVC and AV1 stream, as far as the file can be
/// read. False when FFmpeg can't open it.
bool TraceFile(const std::string& path, const StreamVisitor& visitStream);

} // namespace Ostrel::Test
