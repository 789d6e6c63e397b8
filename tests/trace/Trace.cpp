/*
 * Feeds single NAL units and OBUs to FFmpeg's trace_headers filter and turns the text that it logs
 * back into fields. The filter reports its reading through av_log, so a callback gathers the lines
 * into the unit that a thread-local pointer names, and that pointer is set just around the two
 * filter calls. For a whole file, streams are opened as the demuxer announces them. Each takes its
 * extradata before its packets, because the extradata settles how packets are framed and gives the
 * filter the parameter sets that later units refer to.
 */
#include "trace/Trace.h"

#include "Host/Core/Exception.h"
#include "Host/FFmpeg/Packets.h"
#include "trace/Units.h"

extern "C" {
#include <libavcodec/bsf.h>
}

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <optional>

namespace Ostrel::Test {
namespace {

// SetEmptyRecord announces this size and MakePacket writes it. If the two differed, the filter
// would cut the packets in the wrong places.
constexpr size_t LENGTH_SIZE = 4;

// Null outside Tracer::Trace, which makes CollectLog drop whatever demuxers, decoders or other
// threads log.
thread_local TracedUnit* g_unitBeingTraced = nullptr;

// A field's line is "POSITION  NAME  BITS = VALUE".
std::optional<TracedField> ParseField(const char* line)
{
    // For "12  delta_scale[3]  00101 = -2" the position is 12, the value is -2 and the size is 5,
    // the number of bit characters between the name and the equals sign.
    TracedField field;
    char name[256];
    int nameEnd = 0;
    const char* equals = std::strstr(line, " = ");
    // %n is not counted in sscanf's result, so 2 means that both position and name were read and
    // nameEnd is set. The width 255 leaves room for the terminator.
    if (!equals || std::sscanf(line, "%zu %255s%n", &field.position, name, &nameEnd) != 2 ||
        std::sscanf(equals, " = %" SCNd64, &field.value) != 1)
        return std::nullopt;
    field.name = name;
    field.size = std::count_if(line + nameEnd, equals, [](char c) { return c != ' '; });
    return field;
}

void CollectLog(void* /*source*/, int level, const char* format, va_list arguments)
{
    TracedUnit* unit = g_unitBeingTraced;
    // Higher levels are less severe. Traced lines come at info level; warnings are dropped because
    // they would otherwise pass for titles.
    if (!unit || level > AV_LOG_INFO || level == AV_LOG_WARNING)
        return;

    char line[1024];
    std::vsnprintf(line, sizeof line, format, arguments);
    line[std::strcspn(line, "\n")] = 0;
    if (level <= AV_LOG_ERROR)
    {
        if (unit->refusal.empty())
            unit->refusal = line;
    }
    else if (auto field = ParseField(line))
    {
        // Three titles so far give section 2. A field that comes before the first title gets 0
        // instead of wrapping around.
        field->section = std::max<size_t>(unit->titles.size(), 1) - 1;
        unit->fields.push_back(std::move(*field));
    }
    else if (!std::string_view(line).starts_with("Packet:"))
        unit->titles.emplace_back(line);
}

// A record without parameter sets, which only announces four-byte length prefixes.
void SetEmptyRecord(AVCodecParameters& parameters)
{
    // The allocation is zeroed, so the record's counts of parameter sets are 0. Byte 4 or 21 holds
    // the length size minus one in its low two bits, the same place where UnitSplitter reads it.
    const bool isH264 = parameters.codec_id == AV_CODEC_ID_H264;
    parameters.extradata_size = isH264 ? 7 : 23;
    parameters.extradata = static_cast<uint8_t*>(av_mallocz(parameters.extradata_size + AV_INPUT_BUFFER_PADDING_SIZE));
    parameters.extradata[0] = 1;
    parameters.extradata[isH264 ? 4 : 21] = LENGTH_SIZE - 1;
}

Proc::PacketPtr MakePacket(AVCodecID codec, std::span<const uint8_t> unit)
{
    const size_t prefixSize = codec == AV_CODEC_ID_AV1 ? 0 : LENGTH_SIZE;
    Proc::PacketPtr packet = Proc::CreatePacket(prefixSize + unit.size());
    if (!packet)
        RaiseOutOfMemory("Can't allocate a packet", unit.size());
    // The length is written with its highest byte first: 300 bytes give 0, 0, 1, 44.
    for (size_t i = 0; i < prefixSize; ++i)
        packet->data[i] = static_cast<uint8_t>(unit.size() >> 8 * (prefixSize - 1 - i));
    std::ranges::copy(unit, packet->data + prefixSize);
    return packet;
}

uint32_t GetUnitType(AVCodecID codec, uint8_t header)
{
    // The header byte 0x67 gives type 7 in H.264, 0x42 gives 33 in HEVC and 0x0a gives 1 in AV1.
    if (codec == AV_CODEC_ID_H264)
        return header & 0x1f;
    return codec == AV_CODEC_ID_HEVC ? header >> 1 & 0x3f : header >> 3 & 0x0f;
}

class TracedStream
{
public:
    TracedStream(const AVCodecParameters& parameters, UnitVisitor visit)
        : m_splitter(parameters.codec_id), m_tracer(parameters.codec_id), m_visit(std::move(visit))
    {
        AddExtradata({parameters.extradata, static_cast<size_t>(parameters.extradata_size)});
    }

    void AddPacket(const AVPacket& packet)
    {
        size_t size = 0;
        // New extradata can change the length size, so it must reach the splitter before this
        // packet is split.
        if (const uint8_t* extradata = av_packet_get_side_data(&packet, AV_PKT_DATA_NEW_EXTRADATA, &size))
            AddExtradata({extradata, size});
        Visit(m_splitter.SplitPacket(Proc::GetPayload(packet)), "packet " + std::to_string(m_packetCount++));
    }

private:
    void AddExtradata(std::span<const uint8_t> extradata) { Visit(m_splitter.SplitExtradata(extradata), "extradata"); }

    void Visit(const UnitSplitter::Units& units, const std::string& place)
    {
        // The units point into the packet or extradata. TraceFile releases the packet after
        // AddPacket, so a visitor that needs the bytes for longer must copy them.
        for (const auto unit : units)
            m_visit(m_tracer.Trace(unit), place);
    }

    UnitSplitter m_splitter;
    Tracer m_tracer;
    UnitVisitor m_visit;
    size_t m_packetCount = 0;
};

std::optional<TracedStream> OpenStream(const AVStream& stream, const StreamVisitor& visitStream)
{
    const AVCodecID codec = stream.codecpar->codec_id;
    if (codec != AV_CODEC_ID_H264 && codec != AV_CODEC_ID_HEVC && codec != AV_CODEC_ID_AV1)
        return std::nullopt;
    UnitVisitor visit = visitStream(codec, stream.index);
    if (!visit)
        return std::nullopt;
    return TracedStream(*stream.codecpar, std::move(visit));
}

} // namespace

Tracer::Tracer(AVCodecID codec) : m_codec(codec)
{
    av_log_set_callback(CollectLog);

    AVBSFContext* filter = nullptr;
    if (av_bsf_alloc(av_bsf_get_by_name("trace_headers"), &filter) < 0)
        Raise<Exception>("Can't allocate trace_headers");
    m_filter.reset(filter, [](AVBSFContext* context) { av_bsf_free(&context); });

    filter->par_in->codec_type = AVMEDIA_TYPE_VIDEO;
    filter->par_in->codec_id = codec;
    if (codec != AV_CODEC_ID_AV1)
        SetEmptyRecord(*filter->par_in);
    if (av_bsf_init(filter) < 0)
        Raise<Exception>("Can't start trace_headers");
}

TracedUnit Tracer::Trace(std::span<const uint8_t> unit)
{
    TracedUnit traced;
    traced.bytes = unit;
    // The unit must not be empty, which holds for the splitter's units.
    traced.type = GetUnitType(m_codec, unit.front());
    const Proc::PacketPtr packet = MakePacket(m_codec, unit);

    g_unitBeingTraced = &traced;
    // Sending hands the data over and leaves the packet blank to receive the result. Receiving
    // after each send also empties the filter for the next unit.
    int result = av_bsf_send_packet(m_filter.get(), packet.get());
    if (result >= 0)
        result = av_bsf_receive_packet(m_filter.get(), packet.get());
    // The pointer must not outlive this call, or a later log line would be written into a dead
    // object.
    g_unitBeingTraced = nullptr;

    // A failure that logged no error still has to count as a refusal.
    if (result < 0 && !traced.IsRefused())
        traced.refusal = "error " + std::to_string(result);
    return traced;
}

bool TraceFile(const std::string& path, const StreamVisitor& visitStream)
{
    av_log_set_callback(CollectLog);

    AVFormatContext* input = nullptr;
    // The prefix keeps FFmpeg from taking a path with a colon in it for another protocol.
    if (avformat_open_input(&input, ("file:" + path).c_str(), nullptr, nullptr) < 0)
        return false;
    const std::shared_ptr<AVFormatContext> owner(input, [](AVFormatContext* open) { avformat_close_input(&open); });
    avformat_find_stream_info(input, nullptr);

    std::vector<std::optional<TracedStream>> streams;
    const auto openNewStreams = [&] {
        // Streams that are left out still fill a place, so that a packet's stream_index finds its
        // own entry. Some demuxers add streams while reading, hence the call after each read.
        while (streams.size() < input->nb_streams)
            streams.push_back(OpenStream(*input->streams[streams.size()], visitStream));
    };
    openNewStreams();
    for (const Proc::PacketPtr packet(av_packet_alloc()); av_read_frame(input, packet.get()) >= 0;)
    {
        openNewStreams();
        if (auto& stream = streams[packet->stream_index])
            stream->AddPacket(*packet);
        av_packet_unref(packet.get());
    }
    return true;
}

} // namespace Ostrel::Test
