#include "Proc/Parsers/Dravik/ParserDVD.h"

#include "Proc/Parsers/Dravik/AVFormatContextInputDVD.h"

#include <glog/logging.h>

#include <algorithm>

namespace Ostrel::Proc {
namespace {

constexpr int MAX_READ_RETRIES = 20;
constexpr int64_t TICKS_PER_MILLISECOND = 90;

// Seek's times, in microseconds.
constexpr int64_t SEEK_WINDOW = 3'000'000;

// The first picture that is stored in a video object unit is shown a few frames after the unit's start.
constexpr int64_t REORDERING_DELAY = 250'000;

constexpr int MAX_BYTE_SEEKS = 10;

bool IsInSeekWindow(int64_t reached, int64_t target)
{
    return reached <= target && target - reached <= SEEK_WINDOW;
}

} // namespace

boost::intrusive_ptr<IParser> ParserDVD::Create(const boost::intrusive_ptr<IMediaSource>& source)
{
    boost::intrusive_ptr<ParserDVD> parser(new ParserDVD);
    parser->OpenSource(source);
    return parser;
}

boost::intrusive_ptr<IParser> ParserDVD::CreateFromContext(const std::shared_ptr<AVFormatContextContainer>& context)
{
    boost::intrusive_ptr<ParserDVD> parser(new ParserDVD);
    parser->OpenContext(context);
    return parser;
}

void ParserDVD::OpenSource(const boost::intrusive_ptr<IMediaSource>& source)
{
    m_source = source;
    m_path = source->GetPath();
    OpenContext(CreateInputDVD(m_path));
}

void ParserDVD::OpenContext(const std::shared_ptr<AVFormatContextContainer>& context)
{
    m_context = context;

    // Title 0 opens the disc alone.
    if (Context())
    {
        m_path = Context()->url;
        m_formatName = Context()->iformat->name;
        m_imageSource = IsSingleImageContainer(m_formatName, Context());
        m_firstPacketPos = 0; // the analysis reads on before a packet passes through this class
    }
    if (!Context() || !FindStreamInfo() || m_streamCount == 0)
    {
        Close();
        RaiseNoStreamInfo("Can't find stream info");
    }
}

void ParserDVD::Close()
{
    m_pendingPacket.reset();
    Dravik::Close();
}

boost::intrusive_ptr<Conf::IFormatFile> ParserDVD::GetFormatFile()
{
    auto description = Dravik::GetFormatFile();
    if (Context() && Navigation().IsEncrypted())
        description->SetEncryption(Conf::IFormatFile::ENCRYPTION_DVD_CSS_PROTECTION);
    return description;
}

PacketPtr ParserDVD::GetNextAVPacket()
{
    if (m_pendingPacket)
        return std::move(m_pendingPacket);
    if (!Context() || Navigation().IsDeviceNull())
        return nullptr;

    PacketPtr packet = ReadPacket();
    if (packet)
    {
        DVDWrapperContext& navigation = Navigation();
        m_clock.Retime(*packet, Stream(packet->stream_index).codecpar->codec_type,
                       {navigation.GetCurrentTime() * TICKS_PER_MILLISECOND, navigation.GetTimestampOrigin()});
    }
    return packet;
}

/// The next packet of an exposed stream, with the times that FFmpeg gives it.
PacketPtr ParserDVD::ReadPacket()
{
    PacketPtr packet = CreatePacket(0);
    if (!packet)
        RaiseOutOfMemory("Can't allocate packet", sizeof(AVPacket));

    for (int retries = 0;; av_packet_unref(packet.get()))
    {
        const int result = av_read_frame(Context(), packet.get());
        if (result >= 0 && AcceptPacket(*packet))
            return packet;
        if (result < 0 && (result != AVERROR(EAGAIN) || retries++ == MAX_READ_RETRIES))
            return nullptr;
    }
}

void ParserDVD::ReturnToStart()
{
    MoveToByte(m_firstPacketPos);
}

void ParserDVD::Seek(uint32_t stream, int64_t time)
{
    VLOG(31) << "Seek[" << stream << "] to " << time << "\n";
    if (time < 0)
        RaiseWithoutCallStack<Exception>("Seek error: invalid seek time position");
    if (stream >= GetStreamCount())
        RaiseWithoutCallStack<Exception>("Seek error: invalid seek stream index");

    if (time == 0 && MoveToByte(m_firstPacketPos))
        return;

    // The disc's own way leads to a key frame, however much the bitrate varies. It falls short only
    // where the navigation data is blank, or where a unit lasts longer than the format allows.
    time = std::min(time, GetDuration());
    const int64_t unit = Navigation().FindUnitByTime(time - REORDERING_DELAY);
    const auto reached = PeekAt(unit);
    if (!(reached && IsInSeekWindow(*reached, time)) && !SeekByProportion(time))
        PeekAt(unit);
}

/// Starts at the byte that divides the title as the time divides its duration, and corrects it by
/// the time found there. False when that has not led into the window.
bool ParserDVD::SeekByProportion(int64_t time)
{
    // A correction that aims at the window's edge misses it as often as not.
    const int64_t aim = std::max(time - SEEK_WINDOW / 2, time / 2);
    const auto size = static_cast<double>(GetFileSize());

    // Seek makes one byte seek before these, and may make one after them.
    double position = size * static_cast<double>(aim) / static_cast<double>(GetDuration());
    for (int attempt = 0; attempt < MAX_BYTE_SEEKS - 2; ++attempt)
    {
        const auto reached = PeekAt(static_cast<int64_t>(position));
        if (reached && IsInSeekWindow(*reached, time))
            return true;
        if (!reached || *reached <= 0)
            return false;
        position = std::min(position * static_cast<double>(aim) / static_cast<double>(*reached), size);
    }
    return false;
}

/// Moves to the position and holds back the first packet that has a time. Returns that time, in microseconds.
std::optional<int64_t> ParserDVD::PeekAt(int64_t position)
{
    if (!MoveToByte(position))
        return std::nullopt;
    while (PacketPtr packet = GetNextAVPacket())
    {
        const int64_t timestamp = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const int64_t time = stream_to_global(timestamp, Stream(packet->stream_index).time_base);
        if (time != AV_NOPTS_VALUE)
        {
            m_pendingPacket = std::move(packet);
            return time;
        }
    }
    return std::nullopt;
}

/// Also drops all that was read ahead, here and in FFmpeg.
bool ParserDVD::MoveToByte(int64_t position)
{
    m_replay.Discard();
    m_pendingPacket.reset();
    m_clock = {};
    return SeekToByte(Context(), position) >= 0;
}

} // namespace Ostrel::Proc
