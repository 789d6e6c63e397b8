/*
 * Fills in or corrects what the container says about its streams: colours, pixel formats, frame
 * rates, bitrates and subtitle kinds. Results go either into FFmpeg's own stream fields or into
 * maps keyed by stream index, such as m_colorSpaces and m_pixelFormats. Where an H.264 or HEVC
 * parameter set has been parsed, it outranks the container's pixel format and stands in for
 * unusable colours. CorrectFrameRates reads packets through GetNextPacket and so moves the input
 * forward; the other detections work on headers, sizes or packets handed to them.
 */
#include "Proc/Parsers/Dravik/Dravik.h"

#include "Host/FFmpeg/CodecUtils.h"
#include "Proc/Parsers/Dravik/Rules/Bitrate.h"
#include "Proc/Parsers/Dravik/Rules/FrameRate.h"
#include "Proc/Parsers/Dravik/Rules/PixelFormat.h"
#include "Proc/Parsers/Dravik/Rules/SubtitleHeader.h"

#include <boost/endian/conversion.hpp>
#include <glog/logging.h>

namespace Ostrel::Proc {
namespace {

using Conf::ColorSpace;

constexpr ColorSpace SRGB = {Conf::ColorPrimaries::BT709, Conf::TransferFunction::SRGB, Conf::YCbCrMatrix::BT709};
constexpr uint64_t ALPHA_BLOCK_ADD_ID = 1;

// GIF, APNG and MJPEG can hold moving pictures too, but an input whose video streams all use these
// codecs keeps its declared frame rate.
constexpr AVCodecID STILL_IMAGE_CODECS[] = {
    AV_CODEC_ID_MJPEG, AV_CODEC_ID_PNG, AV_CODEC_ID_BMP,  AV_CODEC_ID_JPEG2000,
    AV_CODEC_ID_TIFF,  AV_CODEC_ID_GIF, AV_CODEC_ID_APNG,
};

bool IsMovingPicture(const AVStream* stream)
{
    return IsVideo(*stream) && std::ranges::count(STILL_IMAGE_CODECS, stream->codecpar->codec_id) == 0;
}

// Demuxers store whatever number the file holds: a code point that FFmpeg doesn't know stays invalid.
ColorSpace GetDeclaredColorSpace(const AVCodecParameters& parameters)
{
    return ColorSpace::FromCodePoints(static_cast<uint32_t>(EnumNumber(parameters.color_primaries)),
                                      static_cast<uint32_t>(EnumNumber(parameters.color_trc)),
                                      static_cast<uint32_t>(EnumNumber(parameters.color_space)));
}

bool CarriesAlpha(const AVPacket& packet)
{
    // The side data begins with an eight-byte big-endian ID, followed by the payload. The size
    // stays 0 when the packet has no such data, so the size check also keeps the null pointer from
    // being read.
    size_t size = 0;
    const uint8_t* additional = av_packet_get_side_data(&packet, AV_PKT_DATA_MATROSKA_BLOCKADDITIONAL, &size);
    return size >= sizeof(uint64_t) && boost::endian::load_big_u64(additional) == ALPHA_BLOCK_ADD_ID;
}

} // namespace

/// Runs before probing, when no stream is counted yet, and again once the codec headers are decoded.
void Dravik::DetectColorSpaces()
{
    // Walks the context's streams rather than ExposedStreams(), because m_streamCount is still 0
    // on the first run.
    for (const AVStream* stream : GetStreams(Context()))
    {
        if (!IsVideo(*stream))
            continue;
        const ColorSpace declared = GetDeclaredColorSpace(*stream->codecpar);
        // A valid declaration overwrites what an earlier run stored. Recovery waits for the second
        // run, when parameter sets can be available, and try_emplace lets it fill only an empty
        // entry.
        if (IsValidColorSpace(declared))
            m_colorSpaces[stream->index] = ValidateColorSpace(declared);
        else if (m_streamCount > 0)
            m_colorSpaces.try_emplace(stream->index, RecoverColorSpace(*stream, declared));
    }
}

/// For a stream whose declared colours hold a reserved code point.
ColorSpace Dravik::RecoverColorSpace(const AVStream& stream, ColorSpace declared) const
{
    const ParsedSPS sps = GetParsedSPS(stream.index);
    if (sps.h264)
        return ValidateColorSpace(sps.h264->GetColorSpace());
    if (sps.hevc)
        return ValidateColorSpace(sps.hevc->GetColorSpace());
    // Pictures such as cover art fall back to sRGB; for other video, ValidateColorSpace has to
    // settle the reserved values.
    return m_imageSource || IsAttachedPicture(stream.index) ? SRGB : ValidateColorSpace(declared);
}

void Dravik::DetectPixelFormats()
{
    for (const AVStream* stream : GetStreams(Context()))
    {
        if (!IsVideo(*stream))
            continue;
        AVPixelFormat format = PixelFormatFromNumber(stream->codecpar->format);
        // The parameter set replaces the declared format even when it maps to AV_PIX_FMT_NONE; the
        // stream then gets no entry here.
        if (const ParsedSPS sps = GetParsedSPS(stream->index); sps.h264)
            format = PixelFormatFromH264SPS(*sps.h264);
        else if (sps.hevc)
            format = PixelFormatFromHEVCSPS(*sps.hevc);
        // try_emplace keeps an entry that is already there, so an alpha format found by
        // DetectMatroskaAlpha survives whichever of the two runs first.
        if (format != AV_PIX_FMT_NONE)
            m_pixelFormats.try_emplace(stream->index, format);
    }
}

// VP8 and VP9 carry transparency as a second picture beside each block, which FFmpeg's own decoders ignore.
void Dravik::DetectMatroskaAlpha(const std::vector<PacketPtr>& firstPackets)
{
    if (m_formatName != Conf::IFormatFile::FORMAT_MATROSKA && m_formatName != Conf::IFormatFile::FORMAT_WEBM)
        return;
    for (const PacketPtr& packet : firstPackets)
    {
        const AVCodecID codec = Stream(packet->stream_index).codecpar->codec_id;
        // One packet with alpha is enough to mark the whole stream, and the assignment replaces a
        // format without alpha that was stored before.
        if ((codec == AV_CODEC_ID_VP8 || codec == AV_CODEC_ID_VP9) && CarriesAlpha(*packet))
            m_pixelFormats[packet->stream_index] = AV_PIX_FMT_YUVA420P;
    }
}

void Dravik::CorrectFrameRates()
{
    // Returning before the loop leaves the read position untouched for inputs with nothing to
    // measure.
    if (m_imageSource || std::ranges::none_of(ExposedStreams(), IsMovingPicture))
        return;

    FrameRateMeter meter;
    // Reads until the meter needs no more packets. If the input ends first, the declared rates
    // stay as they are.
    while (const auto packet = GetNextPacket())
    {
        AVStream& stream = Stream(packet->GetStreamIndex());
        std::optional<FrameRateMeter::Video> video;
        // Packets of other streams are passed on without video details. An unknown field order
        // sorts below progressive, so it does not count as interlaced.
        if (IsVideo(stream))
            video = {DeclaredFrameRate(stream), EnumNumber(stream.codecpar->field_order) > AV_FIELD_PROGRESSIVE};
        if (meter.Add(stream.index, packet->GetDts(), video))
            continue;

        if (const auto rate = meter.GetCorrection())
            stream.avg_frame_rate = {*rate, 1};
        return;
    }
}

/// Shares what the file's size leaves unexplained among the streams that state no bitrate.
void Dravik::RecoverBitrates()
{
    int64_t leftOver = OverallBitrate(GetFileSize(), GetDuration());
    std::vector<AVStream*> lacking;
    for (AVStream* stream : ExposedStreams())
    {
        // Clearing the marked value makes the stream count as one without a bitrate below.
        if (HasVariableBitrateMark(*stream->codecpar))
            stream->codecpar->bit_rate = 0;
        // With 5,000,000 bit/s overall and one audio stream stating 192,000, for example,
        // 4,808,000 remain to be shared.
        if (stream->codecpar->bit_rate > 0)
            leftOver = av_sat_sub64(leftOver, stream->codecpar->bit_rate);
        else if (IsVideo(*stream) || IsAudio(*stream))
            lacking.push_back(stream);
    }
    if (lacking.empty())
        return;

    VLOG(31) << "Some streams have wrong bitrate. Trying to recover them...\n";
    VLOG_IF(31, leftOver <= 0) << "Can't determine total bitrate! Default values are used!\n";
    const int videoStreams = std::ranges::count_if(lacking, [](const AVStream* stream) { return IsVideo(*stream); });
    const BitrateShares shares = ShareBitrate(leftOver, videoStreams, std::ssize(lacking) - videoStreams);
    for (AVStream* stream : lacking)
    {
        // The estimate goes to both the codec parameters and m_streamBitrates.
        if (stream->codecpar->bit_rate == 0)
            m_streamBitrates[stream->index] = stream->codecpar->bit_rate =
                IsVideo(*stream) ? shares.video : shares.audio;
    }
}

// FFmpeg calls both kinds of script ASS.
void Dravik::DetectSSASubtitles()
{
    for (AVStream* stream : ExposedStreams())
    {
        const auto header = GetExtradata(*stream->codecpar);
        if (IsSubtitle(*stream) && stream->codecpar->codec_id == AV_CODEC_ID_ASS &&
            IsSSAHeader({reinterpret_cast<const char*>(header.data()), header.size()}))
            stream->codecpar->codec_id = AV_CODEC_ID_SSA;
    }
}

// Returns the new stream's index, or -1 when the input has no stream yet, MAX_STREAMS is reached
// or allocation fails. Stream 0 must exist because its clock is copied.
int Dravik::AddDVDSubtitleStream(int id)
{
    const uint32_t index = Context()->nb_streams;
    AVStream* stream = index > 0 && index < MAX_STREAMS ? avformat_new_stream(Context(), nullptr) : nullptr;
    if (!stream)
        return -1;

    stream->id = id;
    stream->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
    stream->codecpar->codec_id = AV_CODEC_ID_DVD_SUBTITLE;
    stream->start_time = Stream(0).start_time;
    stream->time_base = Stream(0).time_base;

    // As the demuxer does for its own streams: a subtitle that spans several sectors has to be joined.
    avpriv_stream_set_need_parsing(stream, AVSTREAM_PARSE_FULL);
    // AcceptPacket drops packets whose index is not below m_streamCount, so the count has to grow
    // with the new stream.
    SetStreamCount(index + 1);
    return stream->index;
}

} // namespace Ostrel::Proc
