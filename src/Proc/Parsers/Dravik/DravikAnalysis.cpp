#include "Proc/Parsers/Dravik/Dravik.h"

#include "Proc/Parsers/Dravik/Rules/FrameRate.h"

#include <glog/logging.h>

#include <set>

namespace Ostrel::Proc {
namespace {

using Conf::IFormatFile;

constexpr size_t MAX_FIRST_PACKETS = 50;

/// The clock that FFmpeg gives a raw video stream, and leaves as its frame rate when it finds no other.
constexpr AVRational RAW_VIDEO_CLOCK = {1'200'000, 1};

/// Reports name inputs of this kind of project, because they tend to lack a duration.
constexpr std::string_view PROJECT_MARK = "GlimmoraProject";

bool HasSameTerms(AVRational left, AVRational right)
{
    return left.num == right.num && left.den == right.den;
}

} // namespace

bool Dravik::FindStreamInfo()
{
    if (m_formatName == IFormatFile::FORMAT_MP4)
        DetectM4PDRM();

    // What the container says, before probing lets the decoders overwrite it.
    DetectColorSpaces();
    auto defaultAACConfigs = MakeDefaultAACConfigs();

    if (!ProbeStreams())
    {
        VLOG(11) << "Error: could not find codec parameters";
        return false;
    }
    SetStreamCount(Context()->nb_streams);
    CheckStreamIds();
    ChooseDefaultStreams();
    if (m_formatName == IFormatFile::FORMAT_MPEG)
        InspectProgramStream();
    if (m_formatRawVideo)
        RepairRawTimeBases();
    ParseH26xHeaders();
    DetectColorSpaces();

    if (m_formatName == IFormatFile::FORMAT_APNG)
    {
        SettleDuration();
        GetFirstPackets();
    }
    else
    {
        GetFirstPackets();
        SettleDuration();
    }
    m_aacConfigs.merge(defaultAACConfigs);
    CorrectFrameRates();
    RequireDuration();

    RecoverBitrates();
    DetectPixelFormats();
    if (m_formatSWF != COMPRESSED_SWF)
        m_context->GetFormatContextInput().Flush(false);
    SetStreamCount(CountStreamsToExpose());
    ReturnToStart();
    return true;
}

void Dravik::DetectM4PDRM() const
{
    const bool isProtected = std::ranges::any_of(GetStreams(Context()), [](const AVStream* stream) {
        const AVCodecParameters& parameters = *stream->codecpar;
        return parameters.codec_id == AV_CODEC_ID_AAC &&
               (parameters.codec_tag == MKTAG('d', 'r', 'm', 'i') || parameters.codec_tag == MKTAG('d', 'r', 'm', 's'));
    });
    if (!isProtected)
        return;

    const std::string message = "Unsupported format - DRM encrypted M4P";
    ReportOpenError(message, "");
    Raise<ParserException>(message, TagTranscodingErrorCode(ERROR_DRM_PROTECTED), TagFilename(m_path.utf8string()));
}

bool Dravik::ProbeStreams()
{
    int result = AVERROR(EAGAIN);
    while (result == AVERROR(EAGAIN))
        result = avformat_find_stream_info(Context(), nullptr);
    return result >= 0;
}

void Dravik::CheckStreamIds()
{
    std::set<int> ids;
    for (const AVStream* stream : ExposedStreams())
        ids.insert(stream->id);

    const bool hasDuplicates = ids.size() < m_streamCount;
    m_hasInvalidStreamIds = hasDuplicates || ids.contains(-1);
    LOG_IF(INFO, hasDuplicates) << "Source has one more invalid streams with wrong ID";
}

/// The streams that the container marks, and the first of each type that has no marked one.
void Dravik::ChooseDefaultStreams()
{
    m_defaultStreams.assign(m_defaultStreams.size(), false);
    std::set<AVMediaType> typesWithDefault;
    for (const AVStream* stream : ExposedStreams())
    {
        if (stream->disposition & AV_DISPOSITION_DEFAULT)
            typesWithDefault.insert(stream->codecpar->codec_type);
    }
    for (const AVStream* stream : ExposedStreams())
    {
        m_defaultStreams[stream->index] = (stream->disposition & AV_DISPOSITION_DEFAULT) ||
                                          typesWithDefault.insert(stream->codecpar->codec_type).second;
    }
}

/// Lets each stream start with its first decoding time, and knows a VOB file by its navigation packs.
void Dravik::InspectProgramStream()
{
    for (AVStream* stream : ExposedStreams())
    {
        const int64_t firstDts = av_stream_get_first_dts(stream);
        if (firstDts != AV_NOPTS_VALUE && firstDts < stream->start_time)
            stream->start_time = firstDts;

        const AVCodecParameters& parameters = *stream->codecpar;
        if (!m_formatVOB && parameters.codec_id == AV_CODEC_ID_DVD_NAV && parameters.codec_type == AVMEDIA_TYPE_DATA)
        {
            LOG(WARNING) << "Invalid input file extension: MPEG-PS with DVD_NAV data stream detected in NOT .vob or "
                            ".dat file. m_formatVOB set true";
            m_formatVOB = true;
        }
    }
}

// Without timing in the stream's headers FFmpeg lets each frame last one tick of its raw video clock.
void Dravik::RepairRawTimeBases()
{
    for (AVStream* stream : ExposedStreams())
    {
        if (HasSameTerms(stream->r_frame_rate, RAW_VIDEO_CLOCK) &&
            HasSameTerms(stream->time_base, av_inv_q(RAW_VIDEO_CLOCK)) && IsPositive(stream->avg_frame_rate))
        {
            stream->r_frame_rate = stream->avg_frame_rate;
            stream->time_base.den = stream->avg_frame_rate.num;
        }
    }

    // The packets that probing has queued count in the old time base: they have to be read again.
    m_context->GetFormatContextInput().Flush(true);
    m_replay.Discard();
}

/// Learns timestamp shifts and codec configurations from the first packet of each stream.
void Dravik::GetFirstPackets()
{
    if (!RewindToFirstPacket())
        VLOG(21) << "Can't seek to 0 while getting first packets!";

    size_t packetsRead = 0;
    const auto read = [&] { return packetsRead++ < MAX_FIRST_PACKETS ? m_replay.Read(Context()) : nullptr; };
    const auto allSeen = [&] { return std::ranges::find(m_firstPacketSeen, false) == m_firstPacketSeen.end(); };
    const auto configureFrom = [&](const PacketPtr& packet) {
        ExtractCodecConfig(*packet);
        UpdateAACConfig(packet->stream_index);
    };

    std::vector<PacketPtr> firstPackets;
    std::vector<PacketPtr> furtherPackets;
    while (PacketPtr packet = allSeen() ? nullptr : read())
    {
        const uint32_t stream = packet->stream_index;
        SetStreamCount(std::max(m_streamCount, stream + 1));
        (m_firstPacketSeen[stream] ? furtherPackets : firstPackets).push_back(std::move(packet));
        m_firstPacketSeen[stream] = true;
    }
    VLOG_IF(21, !allSeen()) << "Can't get first packets from all streams!";

    AlignStartTimes(firstPackets);
    DetectMatroskaAlpha(firstPackets);
    for (const PacketPtr& packet : firstPackets)
    {
        configureFrom(packet);
        CarryPalette(*packet); // some demuxers send it only once, and the host may seek before it reads
    }

    // An AAC stream that was cut out of a broadcast can begin with a packet that has no header.
    for (auto packet = furtherPackets.begin(); packet != furtherPackets.end() && !HasAllAACConfigs(); ++packet)
        configureFrom(*packet);
    while (const PacketPtr packet = HasAllAACConfigs() ? nullptr : read())
        configureFrom(packet);
}

/// Works out the shifts that make the input start at 0 and keep each dts at or below its pts.
void Dravik::AlignStartTimes(const std::vector<PacketPtr>& firstPackets)
{
    for (const AVStream* stream : ExposedStreams())
    {
        if (const int64_t shift = GetContainerStart(*stream); shift != 0)
        {
            VLOG(21) << "All packets in stream " << stream->index << " will be shifted by " << shift;
            m_timestampShift[stream->index] = shift;
        }
    }

    for (const PacketPtr& packet : firstPackets)
    {
        if (packet->pts == AV_NOPTS_VALUE || packet->dts == AV_NOPTS_VALUE)
            continue;

        const AVStream& stream = Stream(packet->stream_index);
        const bool hasEnd = stream.start_time != AV_NOPTS_VALUE && stream.duration != AV_NOPTS_VALUE;
        const int64_t end = AddTime(stream.start_time, stream.duration);
        if (m_formatMPEGTS && hasEnd && end < packet->pts)
        {
            const int64_t lead = SubtractTime(packet->pts, stream.start_time);
            m_timestampShift[stream.index] = AddTime(m_timestampShift[stream.index], lead);
            VLOG(21) << "First packet pts (" << packet->pts << ") is greater than stream startTime + duration (" << end
                     << ")";
            VLOG(21) << "All packets in stream " << stream.index << " will be shifted by " << lead;
        }
        if (packet->pts < packet->dts)
            m_dtsShift[stream.index] = SubtractTime(packet->dts, packet->pts);
    }
}

/// Where the container starts, in the stream's time base; 0 when it doesn't say.
int64_t Dravik::GetContainerStart(const AVStream& stream) const
{
    const int64_t start = Context()->start_time;
    return start == AV_NOPTS_VALUE ? 0 : ToStreamTime(start, stream.time_base);
}

void Dravik::SettleDuration()
{
    if (m_formatVOB || m_formatVRO)
        BuildVOBTimeline();
    else
        CompleteStreamInfo();
}

void Dravik::RequireDuration(const Message& message) const
{
    if (Context()->duration > 0)
        return;

    VLOG(11) << "Can't determine duration of clip!";
    const std::string& path = m_path.utf8string();
    const std::string mark(path.find(PROJECT_MARK) != std::string::npos ? PROJECT_MARK : "");
    ReportOpenError("Can't determine duration of clip " + mark + GetLowerCaseExtension(), path);
    Raise<ParserException>(message, TagTranscodingErrorCode(ERROR_NO_DURATION), TagFilename(path),
                           TagParserID(m_formatName), TagStreamIndex(m_streamCount));
}

} // namespace Ostrel::Proc
