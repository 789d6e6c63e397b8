/*
 * Opens a media file or source through FFmpeg, works out which container it is and prepares its
 * streams for reading. Open runs in a fixed order: open the input, classify the container, correct
 * codec tags, analyse the streams, then treat subtitles; later steps use the format name and the
 * stream count set by earlier ones. Reopen replaces the input by a new one at its start and
 * carries the results of the analysis over to it. m_context may read through m_ioContext, so it is
 * released first wherever both go.
 */
#include "Proc/Parsers/Dravik/Dravik.h"

#include "Host/Core/CharsetEncoding.h"
#include "Host/Core/Files.h"
#include "Host/Proc/Tracker.h"
#include "Proc/Parsers/Dravik/InputContexts.h"
#include "Proc/Parsers/Dravik/Rules/FrameRate.h"

#include <boost/algorithm/string/case_conv.hpp>

namespace Ostrel::Proc {
namespace {

using Conf::IFormatFile;
using Core::CharsetEncoding;

/// Gives a stream of a newly opened input what the analysis had found out about it.
void CarryOver(const AVStream& analysed, AVStream& fresh)
{
    // An unknown value in the analysis must not wipe out one that the new input knows.
    if (analysed.duration != AV_NOPTS_VALUE)
        fresh.duration = analysed.duration;
    if (analysed.start_time != AV_NOPTS_VALUE)
        fresh.start_time = analysed.start_time;
    if (IsPositive(analysed.avg_frame_rate))
        fresh.avg_frame_rate = analysed.avg_frame_rate;

    // The file may have changed meanwhile, and a demuxer relies on the type that it gave a stream.
    if (fresh.codecpar->codec_type != analysed.codecpar->codec_type)
        return;
    // This replaces the codec parameters as a whole. Metadata is merged, and an analysed entry
    // wins over one with the same key.
    if (avcodec_parameters_copy(fresh.codecpar, analysed.codecpar) < 0 ||
        av_dict_copy(&fresh.metadata, analysed.metadata, 0) < 0)
        RaiseOutOfMemory("Can't copy stream parameters", sizeof(AVCodecParameters));
}

/// A program stream lists its streams nowhere, so a newly opened one lacks those that the analysis
/// met further on. Its demuxer finds them by their ids.
void RestoreLateStreams(const AVFormatContext* analysed, AVFormatContext* fresh)
{
    // avformat_new_stream raises nb_streams, which drives the loop. With three analysed streams
    // and one fresh, it adds those with index 1 and 2.
    while (fresh->nb_streams < analysed->nb_streams)
    {
        const AVStream& late = *analysed->streams[fresh->nb_streams];
        AVStream* stream = avformat_new_stream(fresh, nullptr);
        if (!stream)
            RaiseOutOfMemory("Can't allocate stream", sizeof(AVStream));
        stream->id = late.id;
        // Has to be set before CarryOver, which leaves the codec parameters alone when the types
        // differ.
        stream->codecpar->codec_type = late.codecpar->codec_type;
        // Packets of a program stream can cut a frame at any point, so FFmpeg has to parse them
        // into whole frames.
        avpriv_stream_set_need_parsing(stream, AVSTREAM_PARSE_FULL);
        CarryOver(late, *stream);
    }
}

} // namespace

boost::intrusive_ptr<IParser> Dravik::Create(const boost::intrusive_ptr<IMediaSource>& source,
                                             const SettingsParser& settings, const AVInputFormat* forcedFormat)
{
    try
    {
        // The pointer owns the parser before Open runs, so a failure there destroys it, and Close
        // cleans up what was already opened.
        boost::intrusive_ptr<Dravik> parser(new Dravik);
        parser->Open(source, settings, forcedFormat);
        return parser;
    }
    catch (Core::IOException& exception)
    {
        // A more precise code set deeper down is kept. The exception is caught by reference, so
        // the rethrown one carries the added code.
        if (!boost::get_error_info<TagTranscodingErrorCode>(exception))
            exception << TagTranscodingErrorCode(ERROR_IO);
        throw;
    }
}

Dravik::~Dravik()
{
    // Named with its class, because a destructor doesn't dispatch to a derived class.
    Dravik::Close();
}

void Dravik::Open(const boost::intrusive_ptr<IMediaSource>& source, const SettingsParser& settings,
                  const AVInputFormat* forcedFormat)
{
    m_settings = settings;
    m_source = source;
    // Without a path, m_path stays empty, which makes OpenInput read from the source itself. A
    // forced format counts only for a file.
    if (!source->GetPath().empty())
    {
        m_path = ConvertUtf16ToUtf8File(source->GetPath());
        m_inputFormat = forcedFormat;
    }

    m_context = OpenInput(m_ioContext);
    ClassifyContainer();
    // Comes before the analysis, which then meets these streams with a known codec.
    RecogniseHEVCInAVI();
    if (!FindStreamInfo())
    {
        // The input is released before raising, and the context goes before the I/O that it may
        // read through.
        m_context.reset();
        m_ioContext.FreeContext();
        ReportOpenError("Can't find stream info " + GetLowerCaseExtension(), "Open");
        RaiseNoStreamInfo();
    }
    TagSubtitleCharset();
    DetectSSASubtitles();
}

void Dravik::Close()
{
    m_replay.Discard();
    m_context.reset();
    m_ioContext.FreeContext();
    m_source.reset();
    // Only a converted copy is removed, not the user's file. The destructor calls Close again
    // after an explicit one, and the file is gone by then.
    if (m_removeTempFile && Core::FileExists(m_path))
        Core::RemoveFile(m_path);
}

// Only some of FFmpeg's subtitle demuxers read UTF-16.
ioPath Dravik::ConvertUtf16ToUtf8File(const ioPath& path)
{
    const std::string encoding = CharsetEncoding::CheckForUnicode(path);
    if (encoding != CharsetEncoding::UTF16_BE && encoding != CharsetEncoding::UTF16_LE)
        return path;

    // The extension is kept, since FFmpeg also weighs it when it guesses a format. From here on
    // m_path names the copy, in messages as well.
    ioPath copy = Core::GenerateTempFileName() + path.extension();
    CharsetEncoding::Utf8FromUtf16(path, copy);
    m_removeTempFile = true;
    return copy;
}

/// Opens m_path or, without one, m_source through new custom I/O, which it leaves in `io`.
std::shared_ptr<AVFormatContextContainer> Dravik::OpenInput(SafeIOContext& io, const Message& unsupported)
{
    std::shared_ptr<AVFormatContextContainer> input;
    try
    {
        if (m_path.empty())
            io = SafeIOContext(m_source.get(), FFReadCallback, nullptr, FFSeekRCallback);
        input = m_path.empty() ? CreateMemoryContainer(io) : CreateFileContainer(m_path, m_inputFormat, m_settings);
    }
    catch (const ParserException&)
    {
        ReportOpenError("Can't open file: file is absent or you haven't access rights", m_path.utf8string());
        throw;
    }

    // Checked here because ClassifyContainer reads the name without a test of its own.
    const AVInputFormat* format = input->Get()->iformat;
    if (!format || !format->name)
        RaiseUnsupportedFormat(unsupported);
    return input;
}

void Dravik::ClassifyContainer()
{
    AVFormatContext* context = Context();
    m_formatName = GetContainerFormat(context);

    if (m_formatName == IFormatFile::FORMAT_SWF)
        m_formatSWF = PLAIN_SWF;
    else if (m_formatName == IFormatFile::FORMAT_CSWF)
        m_formatSWF = COMPRESSED_SWF;
    m_imageSource = IsSingleImageContainer(m_formatName, context);
    m_formatISOBMFF = context->iformat->name == IFormatFile::FORMAT_ISOBMFF;
    m_formatPIX = m_formatName == IFormatFile::FORMAT_PIX;
    m_formatMPEGTS = m_formatName.find(IFormatFile::FORMAT_MPEGTS) != std::string::npos;
    m_formatDAV = m_formatName == IFormatFile::FORMAT_DAV;
    m_formatASF = m_formatName == IFormatFile::FORMAT_ASF;
    m_formatRawVideo = RawVideoFormatNames.contains(m_formatName);

    // "mpegvideo" and "yuv4mpegpipe" have the name of an MPEG system stream, but not its 90 kHz clock.
    const bool isSystemStream = m_formatName == IFormatFile::FORMAT_MPEG || m_formatMPEGTS;
    // The name decides only for system streams, so another container called "a.vob" isn't taken
    // for a DVD file. The comparison ignores case.
    m_formatVOB = isSystemStream && (stristr(context->url, ".vob") || stristr(context->url, ".dat"));
    m_formatVRO = isSystemStream && stristr(context->url, ".vro");
}

// Surveillance recorders write HEVC into AVI under a tag that FFmpeg doesn't know.
void Dravik::RecogniseHEVCInAVI()
{
    if (m_formatName != IFormatFile::FORMAT_AVI)
        return;
    for (AVStream* stream : GetStreams(Context()))
    {
        AVCodecParameters& parameters = *stream->codecpar;
        // A stream whose codec FFmpeg has recognised is left alone, whatever its tag.
        if (parameters.codec_id == AV_CODEC_ID_NONE && parameters.codec_tag == MKTAG('H', 'E', 'V', 'C'))
        {
            parameters.codec_id = AV_CODEC_ID_HEVC;
            parameters.codec_tag = MKTAG('h', 'v', 'c', '1');
        }
    }
}

void Dravik::TagSubtitleCharset()
{
    // Applies to a file that is nothing but one subtitle stream. Subtitles beside other streams
    // get no tag here.
    if (m_streamCount != 1 || Stream(0).codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
        return;
    const std::string& configured = m_settings.m_subtitleCharset;
    // A configured charset takes precedence, and the file is examined only without one.
    PutMetadata(&Stream(0).metadata, Conf::IFormatCodecSubtitle::TAG_CHARSET_ENCODING,
                configured.empty() ? CharsetEncoding::DetectCharsetEncoding(m_path) : configured);
}

/// Replaces the input by a newly opened one that stands at its first packet. What the analysis
/// found out stays. When the input can't be opened again, the old one stays as it was.
void Dravik::Reopen()
{
    // Declared before `input` and therefore destroyed after it, as the context may still use the
    // I/O.
    SafeIOContext io;
    std::shared_ptr<AVFormatContextContainer> input;
    try
    {
        input = OpenInput(io);
    }
    catch (...)
    {
        // The attempt has moved the source from under the old input.
        if (AVIOContext* old = m_ioContext.Get())
            old->seek(old->opaque, old->pos, SEEK_SET);
        throw;
    }

    // From here on `input` and `io` are the old pair, and end in that order.
    std::swap(m_context, input);
    std::swap(m_ioContext, io);
    // Packets held from the old input have no place in the new one.
    m_replay = PacketReplay();

    // The new input shows the unknown tag again, while the classification from Open stays valid.
    RecogniseHEVCInAVI();
    const AVFormatContext* analysed = input->Get();
    // The outcome is judged only after the late streams are restored and m_streamCount is
    // adjusted, so the error reports the new count.
    const bool probed = ProbeStreams();
    if (m_formatName == IFormatFile::FORMAT_MPEG)
        RestoreLateStreams(analysed, Context());
    // A file that has changed may now have fewer streams, and the loop below must not index past
    // them.
    m_streamCount = std::min(m_streamCount, Context()->nb_streams);
    if (!probed)
    {
        ReportOpenError("Can't find stream info " + GetLowerCaseExtension(), "Reopen");
        RaiseNoStreamInfo();
    }

    if (analysed->duration != AV_NOPTS_VALUE)
        Context()->duration = analysed->duration;
    for (uint32_t stream = 0; stream < m_streamCount; ++stream)
        CarryOver(*analysed->streams[stream], Stream(stream));
    if (m_formatSWF != COMPRESSED_SWF)
        m_context->GetFormatContextInput().Flush(false);
}

void Dravik::SetStreamCount(size_t count)
{
    // Tested before the cast and before memory is taken for the per-stream lists.
    if (count > MAX_STREAMS)
        RaiseUnsupportedFormat();
    m_streamCount = static_cast<uint32_t>(count);
    // These lists are indexed by stream and must keep the length of m_streamCount. A new one has
    // to be resized here too.
    m_defaultStreams.resize(count);
    m_dtsShift.resize(count);
    m_firstPacketSeen.resize(count);
    m_palettes.resize(count);
}

void Dravik::ReportOpenError(const std::string& message, const std::string& detail) const
{
    ICoreTracker::GetTracker()->TrackException(ICoreTracker::CORE_EXCEPTION_FILE_OPEN, message, detail);
}

void Dravik::ReportFileOpened()
{
    std::string codecs;
    // Each id is closed by a semicolon, the last one included.
    for (uint32_t stream = 0; stream < GetStreamCount(); ++stream)
        codecs += GetFormatCodec(stream)->GetCodecID() + ';';

    const std::map<std::string, std::string> properties = {
        {ICoreTracker::CORE_FILENAME, m_path.utf8string()},
        {ICoreTracker::CORE_FORMAT_OPENED, m_formatName},
        {ICoreTracker::CORE_STREAMS_FOUND, codecs},
    };
    ICoreTracker::GetTracker()->TrackEvent(ICoreTracker::CORE_EVENT_FILE_OPEN, properties);
}

std::string Dravik::GetLowerCaseExtension() const
{
    // The result includes the dot, and is empty for a source without a path.
    return boost::to_lower_copy(m_path.extension().utf8string());
}

void Dravik::RaiseUnsupportedFormat(const Message& message) const
{
    ReportOpenError("Unsupported format " + GetLowerCaseExtension(), "");
    Raise<ParserException>(message, TagTranscodingErrorCode(ERROR_UNSUPPORTED_FORMAT),
                           TagFilename(m_path.utf8string()));
}

void Dravik::RaiseNoStreamInfo(const Message& message) const
{
    // The stream tag carries the number of streams found here, not the index of one.
    Raise<ParserException>(message, TagTranscodingErrorCode(ERROR_NO_STREAM_INFO), TagFilename(m_path.utf8string()),
                           TagParserID(m_formatName), TagStreamIndex(m_streamCount));
}

} // namespace Ostrel::Proc
