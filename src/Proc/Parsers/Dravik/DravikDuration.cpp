/*
 * Settles how long the input and its streams last. CompleteStreamInfo() gathers evidence, lets
 * ChooseDurationSource() pick a source and writes the result to Context()->duration, which
 * GetDuration() reads back. Gathering also fills m_streamDurations and the shortest and longest
 * values that GetStreamDuration() answers from, so CompleteStreamInfo() has to run first. When a
 * scan is chosen, it reads the packets, rewrites the duration of the AVStreams and has the stream
 * durations computed again.
 */
#include "Proc/Parsers/Dravik/Dravik.h"

#include "Host/FFmpeg/CodecUtils.h"
#include "Proc/Parsers/Dravik/Rules/Bitrate.h"
#include "Proc/Parsers/Dravik/Rules/FrameRate.h"
#include "Proc/Parsers/Dravik/ValueOr.h"

#include <glog/logging.h>

namespace Ostrel::Proc {
namespace {

using Conf::IFormatFile;

constexpr int64_t ASSUMED_AUDIO_BITRATE = 128'000;
// Used when a video stream has no average frame rate.
constexpr double ASSUMED_FRAME_RATE = 25;
// GIF delays are counted in hundredths of a second.
constexpr double GIF_TICKS_PER_SECOND = 100;

// Gives bits per second. Streams that are neither audio nor video, and video without a size, count
// as 0 and so add nothing to the sum in GatherDurationEvidence().
int64_t StatedOrGuessedBitrate(const AVStream& stream)
{
    const AVCodecParameters& parameters = *stream.codecpar;
    if (parameters.bit_rate != 0)
        return parameters.bit_rate;
    if (IsAudio(stream))
        return ASSUMED_AUDIO_BITRATE;
    if (!IsVideo(stream) || parameters.width <= 0 || parameters.height <= 0)
        return 0;
    const double frameRate = stream.avg_frame_rate.den != 0 ? av_q2d(stream.avg_frame_rate) : ASSUMED_FRAME_RATE;
    return Conf::GetDefaultVideoBitrate(CodecIDToTextID(parameters.codec_id), parameters.width, parameters.height,
                                        frameRate, -1);
}

// Where the padding at the end of an Ogg stream is longer than its last packet, the demuxer works out
// a negative duration in 32 unsigned bits, which would add a day to the stream.
int64_t GetSignedDuration(const AVPacket& packet)
{
    // The skip-samples side data marks a trimmed packet. Its duration of 4294967196 is 2^32 - 100
    // and becomes -100. Values outside 32 unsigned bits, and packets without that side data, are
    // left as they are.
    const bool isTrimmed = av_packet_get_side_data(&packet, AV_PKT_DATA_SKIP_SAMPLES, nullptr) != nullptr;
    return isTrimmed && std::in_range<uint32_t>(packet.duration) ? static_cast<int32_t>(packet.duration)
                                                                 : packet.duration;
}

} // namespace

int64_t Dravik::GetDuration()
{
    return Context() ? Context()->duration : 0;
}

// The settings decide whose duration is reported; the stream index matters just in the Own mode.
int64_t Dravik::GetStreamDuration(uint32_t stream)
{
    // A stream duration that is unknown falls back to that of the whole input.
    const auto orContainer = [&](int64_t duration) {
        return Context() && duration != UNKNOWN_DURATION ? duration : GetDuration();
    };

    using Mode = SettingsParser::StreamDurationMode;
    switch (m_settings.m_streamDurationMode)
    {
    case Mode::Container:
        return GetDuration();
    case Mode::Shortest:
        return orContainer(m_minStreamDuration);
    case Mode::Longest:
        return orContainer(m_maxStreamDuration);
    case Mode::Own:
        return orContainer(ValueOr(m_streamDurations, stream, UNKNOWN_DURATION));
    }
    Raise<ParserException>("Invalid parser settings.");
}

void Dravik::CompleteStreamInfo()
{
    if (!Context())
        return;

    // Needed even when the container's duration is kept, because it notes the stream durations on
    // the way.
    const DurationEvidence evidence = GatherDurationEvidence();
    switch (ChooseDurationSource(evidence))
    {
    case DurationSource::Container:
        break;
    case DurationSource::Streams:
        Context()->duration = evidence.streams;
        break;
    case DurationSource::Estimate:
        Context()->duration = evidence.Estimate();
        break;
    case DurationSource::Scan:
        ScanStreamDurations();
        // The scan has changed the AVStream durations, so the noted ones, their minimum and their
        // maximum are taken again.
        const int64_t measured = ComputeStreamDurations();
        // When even the scan yields nothing, the duration becomes 0, so that the marker for
        // unknown isn't taken for a length.
        Context()->duration = measured != UNKNOWN_DURATION ? measured : 0;
        break;
    }
}

// Besides collecting facts, this calls ComputeStreamDurations(), which updates the noted stream
// durations.
DurationEvidence Dravik::GatherDurationEvidence()
{
    const AVFormatContext* context = Context();
    const bool isMP3InWAV = m_formatName == IFormatFile::FORMAT_WAV && context->nb_streams == 1 &&
                            Stream(0).codecpar->codec_id == AV_CODEC_ID_MP3;
    DurationEvidence evidence = {
        .container = context->duration,
        .streams = ComputeStreamDurations(),
        .fileSize = GetFileSize(),
        .statesOnlyGuesses = m_formatSWF != NOT_SWF || m_formatRawVideo || isMP3InWAV,
        .isFLV = m_formatName == IFormatFile::FORMAT_FLV,
        .isASF = m_formatASF,
        .isImage = m_imageSource,
        .isNamedVOB = m_formatName == IFormatFile::FORMAT_MPEG && stristr(context->url, ".vob"),
    };

    for (const AVStream* stream : GetStreams(context))
    {
        // A variable bitrate makes the sum of rates meaningless, so one such stream ends the
        // summing.
        if (HasVariableBitrateMark(*stream->codecpar))
        {
            evidence.statesOnlyGuesses = true;
            break;
        }
        // Saturates, so absurd stated rates can't overflow the sum.
        evidence.bitrate = av_sat_add64(evidence.bitrate, StatedOrGuessedBitrate(*stream));
    }
    // The container's rate may cover more than its streams: 128000 + 2000000 = 2128000 gives way
    // to a container rate of 2500000.
    evidence.bitrate = std::max(evidence.bitrate, context->bit_rate);
    return evidence;
}

/// Notes the duration of the main video and of each audio and subtitle stream, and returns the one
/// that the settings choose, or UNKNOWN_DURATION.
int64_t Dravik::ComputeStreamDurations()
{
    const int bestVideo = FindBestStream(Context(), AVMEDIA_TYPE_VIDEO);
    std::vector<int64_t> durations;
    for (const AVStream* stream : GetStreams(Context()))
    {
        // Of several videos just the best one counts, so a cover picture beside the main video
        // doesn't shorten the result. If no video is best, all of them count.
        const bool counts =
            IsVideo(*stream) ? bestVideo < 0 || stream->index == bestVideo : IsAudio(*stream) || IsSubtitle(*stream);
        const int64_t duration = stream_to_global(stream->duration, stream->time_base);
        // Unknown and zero lengths are left out, or they would win as the minimum.
        if (counts && duration > 0)
            durations.push_back(m_streamDurations[stream->index] = duration);
    }
    if (durations.empty())
        return UNKNOWN_DURATION;

    // Both are noted whatever the choice below, as GetStreamDuration() may ask for either.
    m_minStreamDuration = std::ranges::min(durations);
    m_maxStreamDuration = std::ranges::max(durations);
    switch (m_settings.m_durationChoice)
    {
    case SettingsParser::DurationChoice::Shortest:
        return m_minStreamDuration;
    case SettingsParser::DurationChoice::Longest:
        return m_maxStreamDuration;
    }
    return UNKNOWN_DURATION;
}

/// Reads the whole input and lets each stream last to the end of its last packet.
void Dravik::ScanStreamDurations()
{
    // A failed seek isn't fatal: the scan goes on from where the input stands.
    if (!RewindToFirstPacket())
        VLOG(21) << "Can't seek to 0";
    if (m_formatRawVideo)
    {
        SumRawPacketDurations();
        return;
    }

    StreamMap<int64_t> ends;
    size_t packetCount = 0;
    for (; const PacketPtr packet = m_replay.Read(Context()); ++packetCount)
    {
        // A packet with a pts sets the end anew, and one without extends the end known so far.
        // With pts 900 and duration 40 the end is 940, and a next packet without pts and of
        // duration 40 moves it to 980. Packets before the first pts have nothing to extend and are
        // passed over.
        if (packet->pts != AV_NOPTS_VALUE)
            ends[packet->stream_index] = AddTime(packet->pts, GetSignedDuration(*packet));
        else if (const auto end = ends.find(packet->stream_index); end != ends.end() && end->second > 0)
            end->second = AddTime(end->second, packet->duration);
    }
    // The scan has used up the input, so it is rewound for those who read packets next.
    RewindToFirstPacket();
    if (ends.empty())
        return;

    for (uint32_t index = 0; index < std::min(Context()->nb_streams, MAX_STREAMS); ++index)
    {
        AVStream& stream = Stream(index);
        int64_t end = ends[index];
        if (stream.codecpar->codec_id == AV_CODEC_ID_GIF)
            end = GetGIFEnd(index, end, packetCount == 1);
        // An end of 0 means that no packet gave one, and the stated duration stays in use. The
        // stream's timestamp shift comes off: 940 with a shift of 100 gives 840.
        stream.duration = SubtractTime(end != 0 ? end : stream.duration, m_timestampShift[index]);
    }
}

// Raw video has no timestamps to go by.
void Dravik::SumRawPacketDurations()
{
    StreamMap<int64_t> sums;
    while (const PacketPtr packet = m_replay.Read(Context()))
    {
        // Packets of unknown duration add nothing; three others of 40 add up to 120.
        if (packet->duration != AV_NOPTS_VALUE)
            sums[packet->stream_index] = AddTime(sums[packet->stream_index], packet->duration);
    }
    for (const auto& [stream, sum] : sums)
        Stream(stream).duration = sum;
}

/// A GIF of one picture lasts one frame of its described rate, and any GIF at least one tick.
int64_t Dravik::GetGIFEnd(uint32_t stream, int64_t scannedEnd, bool isSingleFrame)
{
    if (isSingleFrame)
    {
        DetectPixelFormats(); // video can't be described without one
        // An undefined description is possible here, so the type is checked before the cast below.
        if (const auto description = CreateFormatCodec(stream);
            description->GetType() == Conf::IFormatCodec::Type::Video)
        {
            const Conf::Rational& rate = static_cast<const Conf::IFormatCodecVideo&>(*description).GetFrameRate();
            // At 25 frames per second one frame lasts 100 / 25 = 4 ticks.
            return static_cast<int64_t>(GIF_TICKS_PER_SECOND / RationalToDouble(rate.numerator(), rate.denominator()));
        }
    }
    return scannedEnd != 0 ? scannedEnd : 1;
}

} // namespace Ostrel::Proc
