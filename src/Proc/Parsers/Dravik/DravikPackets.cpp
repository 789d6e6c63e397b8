#include "Proc/Parsers/Dravik/Dravik.h"

#include "Proc/CodecParsers/H26xBitstreamParser.h"

#include <glog/logging.h>

namespace Ostrel::Proc {
namespace {

using Conf::IFormatFile;

/// When this many audio packets of an AVI file were in order, the rest are trusted.
constexpr uint64_t AVI_PACKETS_TO_EXAMINE = 10;

bool LeadsWithSkipSamples(const AVPacket& packet)
{
    return packet.side_data_elems > 0 && packet.side_data[0].type == AV_PKT_DATA_SKIP_SAMPLES;
}

} // namespace

boost::intrusive_ptr<IDataPacket> Dravik::GetNextPacket()
{
    PacketPtr owned = GetNextAVPacket();
    if (!owned)
        return nullptr;

    AVPacket& packet = *owned;
    const AVStream& stream = Stream(packet.stream_index);
    packet.time_base = stream.time_base;
    CarryPalette(packet);

    const auto toHost = [&](int64_t time) { return stream_to_global(time, stream.time_base); };
    auto dataPacket = DataPacketFF::Create(std::move(owned), GetPacketMediaType(stream), toHost(packet.pts),
                                           toHost(packet.dts), toHost(packet.duration));
    CheckKeyFrame(*dataPacket, packet);
    return dataPacket;
}

PacketPtr Dravik::GetNextAVPacket()
{
    PacketPtr packet = ReadExposedPacket();
    if (!packet)
        return nullptr;
    const AVStream& stream = Stream(packet->stream_index);

    if (IsAudio(stream) && m_formatName == IFormatFile::FORMAT_AVI)
        FixAviDts(*packet);
    if (m_formatRawVideo || m_formatASF)
        RestorePacketPTS(*packet);
    ShiftFirstPacketAfterSeek(packet.get());
    packet->dts = SubtractTime(packet->dts, m_dtsShift[stream.index]);

    // ADTS has no timestamps, and those that FFmpeg counts up don't survive a seek.
    if (stream.codecpar->codec_id == AV_CODEC_ID_AAC && m_formatName == IFormatFile::FORMAT_AAC)
        packet->pts = packet->dts = packet->duration = AV_NOPTS_VALUE;

    if ((m_formatVOB || m_formatVRO) && stream.codecpar->codec_type != AVMEDIA_TYPE_DATA)
        ApplyTimeline(*packet);
    else
        ApplyStartShift(*packet);

    if (IsAlwaysKeyFrame(stream))
        packet->flags |= AV_PKT_FLAG_KEY;
    VLOG(4000) << *packet;
    return packet;
}

PacketPtr Dravik::ReadExposedPacket()
{
    if (!Context())
        return nullptr;
    while (PacketPtr packet = m_replay.Read(Context()))
    {
        if (!LeadsWithSkipSamples(*packet) && AcceptPacket(*packet))
            return packet;
    }
    return nullptr;
}

bool Dravik::AcceptPacket(const AVPacket& packet)
{
    if (m_firstPacketPos < 0)
        m_firstPacketPos = packet.pos;
    if (static_cast<uint32_t>(packet.stream_index) < m_streamCount)
        return true;
    VLOG(11) << "Error: Packet with wrong stream ID = " << packet.stream_index
             << " is read, maxStreamID=" << Context()->nb_streams - 1;
    return false;
}

/// Makes audio packets that overlap follow one another.
void Dravik::FixAviDts(AVPacket& packet)
{
    if (!m_aviDtsFix && m_aviDtsFixCount >= AVI_PACKETS_TO_EXAMINE)
        return;
    ++m_aviDtsFixCount;

    const auto last = m_lastTimestamps.find(packet.stream_index);
    if (last != m_lastTimestamps.end() && packet.pts < last->second.End())
    {
        m_aviDtsFix = true;
        packet.pts = packet.dts = last->second.End();
    }
    m_lastTimestamps[packet.stream_index] = {packet.pts, packet.duration};
}

/// Counts time from 0 for a stream that has had no pts since its start.
void Dravik::RestorePacketPTS(AVPacket& packet)
{
    const uint32_t stream = packet.stream_index;
    if (packet.pts != AV_NOPTS_VALUE)
    {
        // Raw MPEG video has a pts on its B-frames only: the count must not start over between them.
        m_lastTimestamps.erase(stream);
        m_firstPacketSeen[stream] = true;
    }
    else if (m_lastTimestamps.contains(stream) || !m_firstPacketSeen[stream])
    {
        LastTimestamp& last = m_lastTimestamps[stream];
        packet.pts = packet.dts = last.End();
        last = {packet.pts, packet.duration};
    }
    else
    {
        VLOG(21) << "RestorePacketPTS: packet with pts = NOPTS detected, but will be skipped.";
    }
}

// The APNG demuxer's clock can run on through a seek back to the start.
void Dravik::ShiftFirstPacketAfterSeek(const AVPacket* packet)
{
    const AVStream& stream = Stream(packet->stream_index);
    if (stream.codecpar->codec_id != AV_CODEC_ID_APNG || m_firstPacketSeen[stream.index] ||
        stream.start_time == AV_NOPTS_VALUE || packet->pts <= stream.start_time)
        return;

    const int64_t lead = SubtractTime(packet->pts, stream.start_time);
    m_timestampShift[stream.index] = AddTime(GetContainerStart(stream), lead);
    m_firstPacketSeen[stream.index] = true;
    VLOG(21) << "First packet pts (" << packet->pts << ") after seek is greater than stream start_time ("
             << stream.start_time << ")";
    VLOG(21) << "All packets in stream " << stream.index << " will be shifted by " << lead;
}

void Dravik::ApplyStartShift(AVPacket& packet)
{
    const int64_t shift = m_timestampShift[packet.stream_index];
    if (m_formatMPEGTS)
    {
        packet.pts = UnwrapTimestamp33(shift, packet.pts);
        packet.dts = UnwrapTimestamp33(shift, packet.dts);
    }

    if (Stream(packet.stream_index).start_time != AV_NOPTS_VALUE)
    {
        packet.pts = SubtractTime(packet.pts, shift);
        packet.dts = SubtractTime(packet.dts, shift);
    }
    else if (packet.pts == AV_NOPTS_VALUE && packet.dts == AV_NOPTS_VALUE)
    {
        packet.pts = std::exchange(m_nextPts[packet.stream_index], AV_NOPTS_VALUE);
    }
}

void Dravik::ApplyTimeline(AVPacket& packet)
{
    const int stream = m_segments.contains(packet.stream_index) ? packet.stream_index : m_timelineStream;
    const std::vector<TimelineSegment>& segments = m_segments[stream];
    int& current = m_currentSegment[packet.stream_index];

    const int found = FindSegment(segments, current, packet.pos);
    VLOG_IF(4000, found != current) << "Begin chapter: " << found << " for stream " << packet.stream_index;
    current = found;
    if (current >= 0 && current < std::ssize(segments))
    {
        packet.pts = AddTime(packet.pts, segments[current].shift);
        packet.dts = AddTime(packet.dts, segments[current].shift);
    }
}

/// For streams whose demuxer may mark no packet as a key frame.
bool Dravik::IsAlwaysKeyFrame(const AVStream& stream) const
{
    if (stream.codecpar->codec_id != AV_CODEC_ID_AAC)
        return m_formatSWF != NOT_SWF && IsVideo(stream);
    const auto config = m_aacConfigs.find(stream.index);
    return config != m_aacConfigs.end() && config->second.audioObjectType == AAC_LC_OBJECT_TYPE;
}

/// The stream's type, except that subtitles which are neither text nor bitmap, such as teletext, have none.
MediaType Dravik::GetPacketMediaType(const AVStream& stream)
{
    if (!IsSubtitle(stream))
        return GetStreamMediaType(stream.index);

    const AVCodecDescriptor*& descriptor = m_codecDescriptors[stream.index];
    if (!descriptor)
        descriptor = avcodec_descriptor_get(stream.codecpar->codec_id);
    const int properties = descriptor ? descriptor->props : 0;
    if (properties & AV_CODEC_PROP_TEXT_SUB)
        return MediaType::TextSubtitle;
    return properties & AV_CODEC_PROP_BITMAP_SUB ? MediaType::BitmapSubtitle : MediaType::None;
}

/// Gives each packet the latest palette of its stream, so that decoding can start at any of them.
void Dravik::CarryPalette(AVPacket& packet)
{
    if (static_cast<size_t>(packet.stream_index) >= m_palettes.size())
        return;
    std::vector<uint8_t>& palette = m_palettes[packet.stream_index];
    size_t size = 0;
    const uint8_t* own =
        packet.side_data_elems > 0 ? av_packet_get_side_data(&packet, AV_PKT_DATA_PALETTE, &size) : nullptr;
    if (size > 0)
    {
        palette.assign(own, own + size);
    }
    else if (!palette.empty())
    {
        uint8_t* copy = av_packet_new_side_data(&packet, AV_PKT_DATA_PALETTE, palette.size());
        if (!copy)
            RaiseOutOfMemory("Can't allocate palette", palette.size());
        std::ranges::copy(palette, copy);
    }
}

/// Containers mark key frames loosely; the NAL units know. An intra picture that is no random-access
/// point, such as the start of an open H.264 GOP, keeps the container's mark.
void Dravik::CheckKeyFrame(IDataPacket& dataPacket, AVPacket& packet) const
{
    using CodecParsers::RandomAccessFlags;

    const auto parser = m_bitstreamParsers.find(packet.stream_index);
    if (parser == m_bitstreamParsers.end())
        return;
    try
    {
        const RandomAccessFlags flags =
            parser->second->CreatePacketParser(dataPacket.GetPayload())->GetRandomAccessFlags();
        if (!(flags & CodecParsers::RANDOM_ACCESS_INTRA))
            packet.flags &= ~AV_PKT_FLAG_KEY;
        else if (flags & CodecParsers::RANDOM_ACCESS_POINT)
            packet.flags |= AV_PKT_FLAG_KEY;
        dataPacket.SetRandomAccess(flags);
    }
    catch (const std::exception& exception)
    {
        VLOG(4000) << "Key-frame flag left unchecked: " << GetDescription(exception);
    }
}

} // namespace Ostrel::Proc
