#include "Proc/Parsers/Dravik/Dravik.h"

#include <glog/logging.h>

namespace Ostrel::Proc {
namespace {

using Conf::IFormatFile;

constexpr int ANY_STREAM = -1;

/// For an input that has no key frame at time 0: takes whatever packet comes first in the first five seconds.
bool SeekNearStart(AVFormatContext* context)
{
    constexpr int64_t STEP = 100'000;
    constexpr int64_t LIMIT = 5'000'000;

    for (int64_t latest = 0; latest < LIMIT; latest += STEP)
    {
        if (avformat_seek_file(context, ANY_STREAM, INT64_MIN, 0, latest, AVSEEK_FLAG_ANY) >= 0)
            return true;
    }
    return false;
}

} // namespace

void Dravik::Seek(uint32_t stream, int64_t time)
{
    if (IsAttachedPicture(stream))
        return;
    time = ResetRepairs(stream, time);
    VLOG(31) << "Seek[" << stream << "] to " << time << "\n";

    const TagFilename file(m_path.utf8string());
    if (time < 0)
        Raise<Exception>("Seek error: invalid seek time position", file, TagStreamIndex(stream));
    if (stream >= GetStreamCount())
        Raise<Exception>("Seek error: invalid seek stream index", file, TagStreamIndex(stream));
    if (m_imageSource && time != 0)
        Raise<Exception>("Seek error: seeking over image sources is not implemented", file, TagStreamIndex(stream));
    if (m_formatMPEGTS && std::cmp_not_equal(stream, GetMainStreamIndex()))
        Raise<Exception>("Seek @ mpegts: skipping seek with provided index", file, TagStreamIndex(stream));

    ExpectPacketsAt(stream, time);

    // SWF can only start over. Reading goes on where it stands, and the host skips what it doesn't want.
    if (m_formatSWF != NOT_SWF && IsForwardSeek(stream))
        return;
    if (!MoveInput(stream, time))
        RaiseSeekFailure(stream);
    m_replay.Discard();
}

/// Forgets what the timestamp repairs know of the old position. Returns the time to seek to: a repair
/// that counts time from the start can only go back there.
int64_t Dravik::ResetRepairs(uint32_t stream, int64_t time)
{
    m_currentSegment.clear();

    // Also while the repair is only on trial: it would take the step back for an overlap.
    if (m_formatName == IFormatFile::FORMAT_AVI)
        m_lastTimestamps.clear();

    const bool countsFromStart = m_formatRawVideo || (m_formatASF && m_lastTimestamps.contains(stream));
    if (countsFromStart && stream < m_streamCount)
    {
        m_firstPacketSeen[stream] = false;
        m_lastTimestamps.erase(stream);
    }
    return countsFromStart || m_aviDtsFix ? 0 : time;
}

void Dravik::ExpectPacketsAt(uint32_t stream, int64_t time)
{
    for (const AVStream* each : ExposedStreams())
        m_nextPts[each->index] = ToStreamTime(time, each->time_base);
    if (time == 0 && Stream(stream).codecpar->codec_id == AV_CODEC_ID_APNG)
        m_firstPacketSeen[stream] = false;
}

// FFmpeg tells no current time for an input, so every seek is judged from the start.
bool Dravik::IsForwardSeek(uint32_t stream) const
{
    return m_nextPts[stream] > 0;
}

/// Tries the ways of seeking that suit the container, the best one first.
bool Dravik::MoveInput(uint32_t stream, int64_t time)
{
    if (m_formatSWF == COMPRESSED_SWF)
    {
        Reopen();
        return true;
    }
    if (m_formatSWF == PLAIN_SWF)
        time = 0;
    if (m_imageSource)
        SeekToByte(Context(), 0);

    const bool bytesFirst = PrefersByteSeek() || m_formatMPEGTS || m_formatSWF == PLAIN_SWF ||
                            (m_formatName == IFormatFile::FORMAT_MPEG && time == 0);
    if (bytesFirst && SeekByBytePosition(stream, time))
        return true;
    if (m_formatISOBMFF && avformat_seek_file(Context(), ANY_STREAM, INT64_MIN, time, INT64_MAX, 0) >= 0)
        return true;
    if ((m_formatDAV || m_formatRawVideo) && time == 0)
        return RewindBytes() >= 0;
    if (SeekByTime(stream) || (time == 0 && SeekNearStart(Context())))
        return true;

    // DV has a constant rate, so a byte position will do where an MXF file lacks its index.
    return m_formatName == IFormatFile::FORMAT_MXF && Stream(stream).codecpar->codec_id == AV_CODEC_ID_DVVIDEO &&
           Context()->duration != AV_NOPTS_VALUE && SeekByBytePosition(stream, time);
}

/// To the stream's m_nextPts: a forward seek lands at or after it, any other at or before.
bool Dravik::SeekByTime(uint32_t stream)
{
    const int64_t start = Stream(stream).start_time;
    const int64_t target = AddTime(m_nextPts[stream], start != AV_NOPTS_VALUE ? start : 0);
    const auto seekWithin = [&](int64_t earliest, int64_t latest) {
        return avformat_seek_file(Context(), stream, earliest, target, latest, 0) >= 0;
    };

    if (m_formatDAV && seekWithin(INT64_MIN, INT64_MAX))
        return true;
    return IsForwardSeek(stream) ? seekWithin(target, INT64_MAX) : seekWithin(INT64_MIN, target);
}

/// To the byte that divides the file as the time divides its duration.
bool Dravik::SeekByBytePosition(uint32_t stream, int64_t time)
{
    const int64_t position = av_rescale(GetFileSize(), std::min(time, GetDuration()), GetDuration());
    return av_seek_frame(Context(), stream, position, AVSEEK_FLAG_BYTE) >= 0;
}

bool Dravik::PrefersByteSeek() const
{
    return m_formatPIX || m_formatVOB || m_formatVRO || m_formatName == IFormatFile::FORMAT_AAC;
}

bool Dravik::IsAttachedPicture(uint32_t stream) const
{
    return Context() && stream < Context()->nb_streams && (Stream(stream).disposition & AV_DISPOSITION_ATTACHED_PIC);
}

void Dravik::ReturnToStart()
{
    const int32_t mainStream = GetMainStreamIndex();
    if (!RewindToFirstPacket())
        RaiseSeekFailure(mainStream);
    m_replay.StopRecording();

    if (static_cast<uint32_t>(mainStream) < m_streamCount)
    {
        ResetRepairs(mainStream, 0);
        ExpectPacketsAt(mainStream, 0);
    }
    m_lastTimestamps.clear();
    m_aviDtsFixCount = 0;
}

/// Gets back to the very first packet by the cheapest way that is exact: the kept packets, then a
/// seek that proves to give the same first packets, then opening again. False only for a pipe.
bool Dravik::RewindToFirstPacket()
{
    if (m_replay.Rewind())
        return true;
    if (const AVIOContext* input = Context()->pb; input && !(input->seekable & AVIO_SEEKABLE_NORMAL))
        return false;

    const auto isAtStartAfter = [&](int seekResult) { return seekResult >= 0 && m_replay.ResumeAfterSeek(Context()); };
    if (!isAtStartAfter(SeekToStart()) && !isAtStartAfter(SeekToByte(Context(), 0)))
        Reopen();
    return true;
}

/// The container's usual way to its start, which may land behind it. Negative on failure.
int Dravik::SeekToStart()
{
    if (m_formatSWF == COMPRESSED_SWF)
    {
        Reopen();
        return 0;
    }
    if (m_formatDAV || m_formatRawVideo)
        return RewindBytes();
    if (PrefersByteSeek() || m_formatSWF == PLAIN_SWF)
        return SeekToByte(Context(), 0);
    return avformat_seek_file(Context(), ANY_STREAM, 0, 0, 0, 0);
}

/// For demuxers that keep no state of their own.
int Dravik::RewindBytes()
{
    const int64_t result = avio_seek(Context()->pb, 0, SEEK_SET);
    m_context->GetFormatContextInput().Flush(true);
    return static_cast<int>(result);
}

void Dravik::RaiseSeekFailure(uint32_t stream, const Message& message) const
{
    RaiseWithoutCallStack<ParserException>(message, TagFilename(m_path.utf8string()), TagStreamIndex(stream));
}

} // namespace Ostrel::Proc
