/*
 * Derives an audio format's channel count from its layout, and estimates a video bitrate from
 * codec, picture size, frame rate and quality.
 */
#include "Host/Conf/FormatCodec.h"

#include "Host/FFmpeg/CodecUtils.h"

#include <algorithm>

namespace Ostrel::Conf {
namespace {

constexpr int DEFAULT_QUALITY = 50;

double TypicalBitsPerPixel(const std::string& codecID)
{
    const AVCodecDescriptor* codec = avcodec_descriptor_get_by_name(codecID.c_str());
    // Asked before the names below. A name that FFmpeg doesn't know gives null and ends at 0.2.
    if (codec && (codec->props & AV_CODEC_PROP_INTRA_ONLY))
        return 1.0;
    if (codecID == "hevc" || codecID == "vvc" || codecID == "vp9" || codecID == "av1")
        return 0.06;
    return codecID == "h264" || codecID == "vp8" ? 0.1 : 0.2;
}

} // namespace

uint32_t IFormatCodecAudio::GetChannels() const
{
    return Proc::AVChannelLayoutFromOstrel(m_channelLayout).nb_channels;
}

int64_t GetDefaultVideoBitrate(const std::string& codecID, uint32_t width, uint32_t height, double frameRate,
                               int quality)
{
    // A negative quality means the default: 50 gives 1.0 and 100 gives 2.0.
    const double scale = quality < 0 ? 1.0 : static_cast<double>(quality) / DEFAULT_QUALITY;
    const double bitrate = TypicalBitsPerPixel(codecID) * width * height * frameRate * scale;
    // Capped before the cast, which is undefined for a double out of range. Zero, negative and NaN
    // products give 0.
    return bitrate > 0 ? static_cast<int64_t>(std::min<double>(bitrate, INT32_MAX)) : 0;
}

} // namespace Ostrel::Conf
