/*
 * Turns the streams that FFmpeg has opened into the host's format descriptions. GetFormatCodec()
 * is the cached way in: CreateFormatCodec() picks a describer by media type, and DescribeCommon()
 * then adds the shared fields. The describers combine codecpar with what the parser has gathered
 * per stream, such as pixel formats, AAC configs and parsed SPS, so that data has to be in place
 * before a description is asked for. A describer that lacks the essentials returns null, which the
 * caller turns into an undefined description.
 */
#include "Proc/Parsers/Dravik/Dravik.h"

#include "Host/FFmpeg/CodecUtils.h"
#include "Host/Proc/BlobFF.h"
#include "Host/Proc/ImageMetadata.h"
#include "Proc/CodecParsers/H264CodecParams.h"
#include "Proc/CodecParsers/HEVCCodecParams.h"
#include "Proc/Parsers/Dravik/Rules/AACOutput.h"
#include "Proc/Parsers/Dravik/Rules/EncodeOptions.h"
#include "Proc/Parsers/Dravik/Rules/FrameRate.h"
#include "Proc/Parsers/Dravik/ValueOr.h"

#include <glog/logging.h>

extern "C" {
#include <libavutil/spherical.h>
}

#include <cstring>

namespace Ostrel::Proc {
namespace {

using namespace Conf;

// DescribeAudio() refuses a stream with more channels than this; exactly 16 still pass.
constexpr int MAX_CHANNELS = 16;

// A fraction can't have a zero denominator, so a stream without a usable time base gets the
// default Rational.
Rational GetTimeBase(const AVStream& stream)
{
    return stream.time_base.den != 0 ? Rational(stream.time_base.num, stream.time_base.den) : Rational();
}

// The stated depth wins, and 0 means that none was stated. Then the depth comes from the pixel
// format's descriptor, so a format with 10-bit channels and a stated 0 gives 10.
void SetPixelProperties(IFormatCodecVideo& video, AVPixelFormat format, int statedDepth)
{
    int depth = statedDepth;
    video.SetPixelFormat(PixFmt{format});
    if (const AVPixFmtDescriptor* description = GetPixelFormatDescription(format))
    {
        video.SetAlphaFlag((description->flags & AV_PIX_FMT_FLAG_ALPHA) != 0);
        if (depth == 0)
            depth = GetPixelChannelMaximalBits(*description);
    }
    // With neither a stated depth nor a known format, the description keeps its own default.
    if (depth > 0)
        video.SetColorDepth(depth);
}

// Copies a side data entry out as a Value, or gives nothing when the entry is absent or too short
// to hold one. A longer entry is accepted and its tail ignored.
template <class Value>
std::optional<Value> GetSideData(const AVCodecParameters& parameters, AVPacketSideDataType type)
{
    const AVPacketSideData* entry =
        av_packet_side_data_get(parameters.coded_side_data, parameters.nb_coded_side_data, type);
    if (!entry || entry->size < sizeof(Value))
        return std::nullopt;
    // The payload is a plain byte buffer, so it is copied into a real object instead of being read
    // through a cast pointer. This needs Value to be trivially copyable.
    Value value;
    std::memcpy(&value, entry->data, sizeof value);
    return value;
}

std::optional<ImageOrientation> ReadExifOrientation(const ioPath& path)
{
    const Core::Property tag = ImageMetadata::Create(path)->GetTag(IImageMetadata::EXIF, IImageMetadata::BLOCK_IMAGE,
                                                                   IImageMetadata::TAG_ORIENTATION);
    return tag.IsEmpty() ? std::nullopt : std::optional(ImageOrientation{tag[IImageMetadata::VALUE].GetInt64()});
}

// Reads a 16.16 fixed-point number: 5898240 / 65536 = 90 degrees.
float FromFixedPoint(int32_t value)
{
    return static_cast<float>(value) / (1 << 16);
}

/// What the AudioSpecificConfig in a stream's extradata says of SBR and PS; nothing when it has none, or
/// one that can't be read.
CodecParsers::SBRSignalling ReadSBRSignalling(const AVCodecParameters& parameters)
{
    const auto extradata = GetExtradata(parameters);
    try
    {
        return extradata.empty() ? CodecParsers::SBRSignalling() : CodecParsers::DataToSBRSignalling(extradata);
    }
    catch (const std::exception&)
    {
        return {};
    }
}

} // namespace

uint32_t Dravik::GetStreamCount()
{
    return Context() ? m_streamCount : 0;
}

// An index out of range gives None. So does any index while nothing is open, because
// GetStreamCount() is 0 then, and Stream() isn't reached.
MediaType Dravik::GetStreamMediaType(uint32_t stream)
{
    if (stream >= GetStreamCount())
        return MediaType::None;

    const AVCodecParameters& parameters = *Stream(stream).codecpar;
    switch (parameters.codec_type)
    {
    case AVMEDIA_TYPE_VIDEO:
        return MediaType::Video;
    case AVMEDIA_TYPE_AUDIO:
        return MediaType::Audio;
    case AVMEDIA_TYPE_SUBTITLE:
        return IsTextSubtitle(parameters.codec_id) ? MediaType::TextSubtitle : MediaType::BitmapSubtitle;
    default:
        return MediaType::None;
    }
}

// Tries video, then audio, then subtitles, and stops asking at the first type that has a best
// stream. A file with audio at 1 and subtitles at 0 thus gives 1. The answer is kept, but the -1
// for an absent context or an empty one is not, so a later call can still find a stream.
int32_t Dravik::GetMainStreamIndex()
{
    if (!Context() || Context()->nb_streams == 0)
        return -1;
    if (!m_mainStreamIndex)
    {
        int best = -1;
        for (const AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_SUBTITLE})
        {
            if (best < 0)
                best = FindBestStream(Context(), type);
        }
        // Streams of none of the three types still need a main one, so -1 becomes the first
        // stream.
        m_mainStreamIndex = std::max(best, 0);
    }
    return *m_mainStreamIndex;
}

// Null means that nothing is open, while an index past the end gives an undefined description.
// Callers asking for the same stream share one object, so a change made through one pointer shows
// through the others.
boost::intrusive_ptr<IFormatCodec> Dravik::GetFormatCodec(uint32_t stream)
{
    if (!Context())
        return nullptr;
    if (stream >= Context()->nb_streams)
        return IFormatCodec::CreateUndefined();

    // The cache grows on demand, and an empty slot means that the stream hasn't been described
    // yet.
    if (stream >= m_formatCodecs.size())
        m_formatCodecs.resize(stream + 1);
    if (!m_formatCodecs[stream])
        m_formatCodecs[stream] = CreateFormatCodec(stream);
    return m_formatCodecs[stream];
}

// Builds a fresh description and leaves the cache alone. GetGIFEnd() relies on this: it describes
// a stream in the middle of the duration scan, and that early result must not be the one kept.
boost::intrusive_ptr<IFormatCodec> Dravik::CreateFormatCodec(uint32_t index)
{
    const AVStream& stream = Stream(index);
    if (!IsCodecIdKnown(stream.codecpar->codec_id))
        return IFormatCodec::CreateUndefined();

    boost::intrusive_ptr<IFormatCodec> description;
    if (IsVideo(stream))
        description = DescribeVideo(stream);
    else if (IsAudio(stream))
        description = DescribeAudio(stream);
    else if (IsSubtitle(stream))
        description = DescribeSubtitle(stream);
    if (!description)
        return IFormatCodec::CreateUndefined();

    DescribeCommon(stream, *description);
    return description;
}

/// Null when the picture's size or format is unknown.
boost::intrusive_ptr<IFormatCodec> Dravik::DescribeVideo(const AVStream& stream) const
{
    const AVCodecParameters& parameters = *stream.codecpar;
    CodecParsers::PictureSize size = {static_cast<uint32_t>(parameters.width),
                                      static_cast<uint32_t>(parameters.height)};
    // The HEVC SPS stands in when either dimension is missing. It replaces both, so that width and
    // height come from the same source.
    if (const auto sps = GetParsedSPS(stream.index).hevc; sps && (size.width == 0 || size.height == 0))
        size = sps->GetCroppedPictureSize();
    const AVPixelFormat pixelFormat = ValueOr(m_pixelFormats, stream.index, AV_PIX_FMT_NONE);
    // MJPEG alone may go on without a pixel format; SetPixelProperties() then skips what depends
    // on the descriptor.
    if (size.width == 0 || size.height == 0 ||
        (pixelFormat == AV_PIX_FMT_NONE && parameters.codec_id != AV_CODEC_ID_MJPEG))
        return nullptr;

    int64_t aspectNum = 0;
    int64_t aspectDen = 0;
    GetStreamAspect(&stream, aspectNum, aspectDen);
    const AVRational frameRate = ChooseFrameRate(DeclaredFrameRate(stream), stream.time_base);

    const auto video = IFormatCodecVideo::Create();
    video->SetBitrate(ValueOr(m_streamBitrates, stream.index, parameters.bit_rate));
    SetPixelProperties(*video, pixelFormat, parameters.bits_per_raw_sample);
    video->SetFrameRate(frameRate.num, frameRate.den);
    video->SetStreamTimebase(GetTimeBase(stream));
    video->SetImageFlag(m_imageSource);
    video->SetCoverFlag(IsAttachedPicture(stream.index));
    video->SetBitsPerPixel(parameters.bits_per_coded_sample);
    video->SetInterlaceFlag(IsInterlaced(stream));
    video->SetColorRange(
        static_cast<PixelColorRange>(EnumOr(parameters.color_range, AVCOL_RANGE_NB, AVCOL_RANGE_UNSPECIFIED)));
    video->SetColorSpace(ValueOr(m_colorSpaces, stream.index, ValidateColorSpace({})));
    // The size goes in before SetVideoGeometry(), which reads the frame info back from this object
    // to correct the display matrix.
    video->InitByPixelAspect(size.width, size.height, aspectNum, aspectDen);
    SetVideoGeometry(stream.index, *video);
    return video;
}

// A stated field order decides by itself: the interlaced orders are numbered above
// AV_FIELD_PROGRESSIVE, so AV_FIELD_TT (2) is greater than 1. With an unknown order the H.264 SPS
// is asked, where a cleared frame_mbs_only_flag allows field coding. Without such an SPS the
// stream counts as progressive.
bool Dravik::IsInterlaced(const AVStream& stream) const
{
    if (const int fieldOrder = EnumNumber(stream.codecpar->field_order); fieldOrder != AV_FIELD_UNKNOWN)
        return fieldOrder > AV_FIELD_PROGRESSIVE;
    const auto sps = GetParsedSPS(stream.index).h264;
    return sps && !sps->frame_mbs_only_flag;
}

void Dravik::SetVideoGeometry(uint32_t stream, IFormatCodecVideo& description) const
{
    const AVCodecParameters& parameters = *Stream(stream).codecpar;

    const auto sphere = GetSideData<AVSphericalMapping>(parameters, AV_PKT_DATA_SPHERICAL);
    // Other projections are left out of the description. The angles are passed on in fixed point
    // and converted just for the log.
    if (sphere && EnumNumber(sphere->projection) == AV_SPHERICAL_EQUIRECTANGULAR)
    {
        description.SetSphericalInfo({sphere->yaw, sphere->pitch, sphere->roll});
        VLOG(31) << "[" << stream << "] 360 video detected! Yaw: " << FromFixedPoint(sphere->yaw)
                 << ", Pitch: " << FromFixedPoint(sphere->pitch) << ", Roll: " << FromFixedPoint(sphere->roll);
    }

    if (FrameCropping cropping; GetFrameCroppingFromCodecParameters(cropping, &parameters))
        description.SetFrameCropping(cropping);

    DisplayMatrix matrix(
        GetSideData<DisplayMatrix::Values>(parameters, AV_PKT_DATA_DISPLAYMATRIX).value_or(DisplayMatrix::Values{}));
    // A valid matrix from the stream takes precedence. The EXIF orientation is read from the file
    // just for image sources that lack one.
    if (matrix.IsValidMatrix())
    {
        matrix.CorrectTranslation(description.GetFrameInfo());
        description.SetDisplayMatrix(matrix);
    }
    else if (const auto orientation = m_imageSource ? ReadExifOrientation(m_path) : std::nullopt)
    {
        description.SetDisplayMatrix(DisplayMatrix(*orientation));
    }
}

/// Null without a sample rate, or with too many channels.
boost::intrusive_ptr<IFormatCodec> Dravik::DescribeAudio(const AVStream& stream) const
{
    const AVCodecParameters& parameters = *stream.codecpar;
    const bool isAAC = parameters.codec_id == AV_CODEC_ID_AAC;
    int channels = parameters.ch_layout.nb_channels;
    int64_t sampleRate = parameters.sample_rate;
    // With SBR an AAC core of 24000 Hz can play at 48000 Hz, and with PS a mono core can play as
    // stereo. The core's values and the stream's stated ones may therefore differ, and
    // ChooseAACOutput() settles both numbers together.
    if (const auto config = m_aacConfigs.find(stream.index); isAAC && config != m_aacConfigs.end())
    {
        const AudioShape core = {config->second.samplingFrequency, config->second.channelConfiguration};
        const AudioShape output = ChooseAACOutput(core, {sampleRate, channels}, ReadSBRSignalling(parameters));
        channels = output.channels;
        sampleRate = output.sampleRate;
    }
    if (channels > MAX_CHANNELS || sampleRate < 1)
        return nullptr;

    // The AAC channel count may just have been replaced, so the layout is built from that count;
    // the one in codecpar could contradict it.
    const ChannelLayout layout =
        OstrelFromAVChannelLayout(isAAC ? DefaultAVChannelLayout(channels) : parameters.ch_layout);
    const auto audio = IFormatCodecAudio::Create();
    audio->SetBitrate(GetAudioBitrate(&parameters));
    audio->SetSampleRate(sampleRate);
    audio->SetSampleFormat(SampleFormatOstrelFromFFMPEG(parameters.format));
    audio->SetBitsPerSample(parameters.bits_per_coded_sample);
    audio->SetLanguage(GetMetadata(stream.metadata, "language"));
    audio->SetFrameSize(parameters.frame_size);
    audio->SetBlockAlignment(parameters.block_align);
    audio->SetInitialPadding(av_stream_get_start_skip_samples(&stream));
    // The host is told plain stereo for a downmix, as both have two channels.
    audio->SetChannelLayout(layout == ChannelLayout::StereoDownmix ? ChannelLayout::Stereo : layout);
    return audio;
}

boost::intrusive_ptr<IFormatCodec> Dravik::DescribeSubtitle(const AVStream& stream) const
{
    const auto subtitle = IFormatCodecSubtitle::Create();
    subtitle->SetBitrate(0);
    subtitle->SetStreamTimebase(GetTimeBase(stream));
    subtitle->SetLanguage(GetMetadata(stream.metadata, "language"));
    subtitle->SetCharsetEncoding(GetMetadata(stream.metadata, IFormatCodecSubtitle::TAG_CHARSET_ENCODING));

    const int video = FindBestStream(Context(), AVMEDIA_TYPE_VIDEO);
    // DVB subtitles are placed on a picture, so they take the size of the best video stream.
    // Without a video, or with one of unknown size, the DVB size stays unset.
    if (stream.codecpar->codec_id == AV_CODEC_ID_DVB_SUBTITLE && video >= 0)
    {
        if (const AVCodecParameters& picture = *Stream(video).codecpar; picture.width != 0 && picture.height != 0)
        {
            subtitle->SetDVBWidth(picture.width);
            subtitle->SetDVBHeight(picture.height);
        }
    }
    return subtitle;
}

void Dravik::DescribeCommon(const AVStream& stream, IFormatCodec& description)
{
    const AVCodecParameters& parameters = *stream.codecpar;
    const uint32_t index = stream.index;

    Core::Property properties = description.GetProperties();
    properties.SetChild(IFormatCodec::TAG_CODEC_OPTIONS_ENCODE, GetEncodeOptions(&parameters));
    description.SetProperties(std::move(properties));

    description.SetCodecID(CodecIDToTextID(parameters.codec_id));
    description.SetCodecTag(parameters.codec_tag);
    description.SetLosslessFlag(true);
    // Where the container's ids can't be used, the index serves as the id, which is unique within
    // the file.
    description.SetStreamID(m_hasInvalidStreamIds ? stream.index : stream.id);
    if (parameters.profile != AV_PROFILE_UNKNOWN)
        description.SetProfile(parameters.profile);
    description.SetBitrateMode(IFormatCodec::TAG_BITRATE_MODE_CBR);
    description.SetGlobalHeaderFlag(HasGlobalHeader());
    description.SetContainerName(m_formatName);
    description.SetMetadata(MetadataToProperty(stream.metadata));
    description.AddProperty(StreamMetadataToProperty(stream.metadata));
    // Compares with the best stream of the same type, so a file can have a main video and a main
    // audio stream at once, unlike GetMainStreamIndex(), which names a single one.
    description.SetMainStreamFlag(FindBestStream(Context(), parameters.codec_type) == stream.index);
    description.SetDefaultStreamFlag(index < m_defaultStreams.size() && m_defaultStreams[index]);
    description.SetPrivateData(JoinPrivateData(stream));
    // The stream's own noted duration comes first; otherwise the settings choose through
    // GetStreamDuration().
    description.SetOriginalDuration(m_streamDurations.contains(index) ? m_streamDurations.at(index)
                                                                      : GetStreamDuration(index));
}

// Few demuxers bear the flag, so the muxer of the same format is asked too.
bool Dravik::HasGlobalHeader() const
{
    if (Context()->iformat->flags & AVFMT_GLOBALHEADER)
        return true;
    // No muxer may match the name, and the null result then counts as no flag.
    const AVOutputFormat* muxer = av_guess_format(m_formatName.c_str(), Context()->url, nullptr);
    return muxer && (muxer->flags & AVFMT_GLOBALHEADER);
}

/// The extradata, then what the first packet gave; null with neither.
boost::intrusive_ptr<IBlob> Dravik::JoinPrivateData(const AVStream& stream) const
{
    const auto extradata = GetExtradata(*stream.codecpar);
    const auto fromPacket = ValueOr(m_codecPrivateData, stream.index, nullptr);
    if (!fromPacket)
        return extradata.empty() ? nullptr : BlobFF::Create(extradata);

    // The blob is sized for both parts, and the second copy starts where the first ended: 40 bytes
    // of extradata and 10 from the packet fill exactly 50.
    auto joined = BlobFF::Create(extradata.size() + fromPacket->GetSize());
    const auto rest = std::ranges::copy(extradata, joined->GetWritableBytes().begin()).out;
    std::ranges::copy(fromPacket->GetBytes(), rest);
    return joined;
}

} // namespace Ostrel::Proc
