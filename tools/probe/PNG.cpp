/*
 * Writes a decoded picture as a PNG file in three steps: libswscale converts it to RGB, FFmpeg's
 * encoder packs it into one packet, and that packet's bytes are the whole file. A step that fails
 * raises, so the file is not touched before encoding has succeeded.
 */
#include "PNG.h"

#include "Host/Decoding/Frame.h"
#include "Host/FFmpeg/Packets.h"
#include "Host/FFmpeg/SafeTypes.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <fstream>

namespace Ostrel::Probe {
namespace {

boost::intrusive_ptr<Proc::Frame> ToRGB(const AVFrame& picture)
{
    const std::unique_ptr<SwsContext, decltype(&sws_freeContext)> scaler(
        sws_getContext(picture.width, picture.height, static_cast<AVPixelFormat>(picture.format), picture.width,
                       picture.height, AV_PIX_FMT_RGB24, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr,
                       nullptr, nullptr),
        sws_freeContext);
    auto rgb = Proc::Frame::Create();
    // The new frame has no buffers yet; sws_scale_frame allocates them and sets the size and
    // format from the scaler.
    if (!scaler || sws_scale_frame(scaler.get(), rgb->GetAVFrame(), &picture) < 0)
        Raise<Exception>("Can't convert the picture to RGB");
    // Scaling doesn't carry the aspect ratio over, and Encode needs it to record pixels that
    // aren't square.
    rgb->GetAVFrame()->sample_aspect_ratio = picture.sample_aspect_ratio;
    return rgb;
}

Proc::PacketPtr Encode(const AVFrame& rgb)
{
    const Proc::CodecContextPtr encoder(avcodec_alloc_context3(avcodec_find_encoder(AV_CODEC_ID_PNG)));
    Proc::PacketPtr packet = Proc::CreatePacket(0);
    if (!encoder || !packet)
        RaiseOutOfMemory("Can't allocate the PNG encoder", sizeof(AVCodecContext));

    encoder->width = rgb.width;
    encoder->height = rgb.height;
    encoder->pix_fmt = AV_PIX_FMT_RGB24;
    encoder->sample_aspect_ratio = rgb.sample_aspect_ratio;
    // An encoder won't open without a time base, even for a single picture.
    encoder->time_base = {1, AV_TIME_BASE};
    if (avcodec_open2(encoder.get(), nullptr, nullptr) < 0 || avcodec_send_frame(encoder.get(), &rgb) < 0 ||
        avcodec_receive_packet(encoder.get(), packet.get()) < 0)
        Raise<Exception>("Can't encode the picture as PNG");
    return packet;
}

} // namespace

void WritePNG(const AVFrame& picture, const std::string& path)
{
    const Proc::PacketPtr png = Encode(*ToRGB(picture)->GetAVFrame());
    std::ofstream file(path, std::ios::binary);
    // Flushing brings out errors that buffering would hide, and a file that could not be opened
    // fails here too.
    if (!file.write(reinterpret_cast<const char*>(png->data), png->size).flush())
        Raise<Core::IOException>("Can't write the picture", TagFilename(path));
}

} // namespace Ostrel::Probe
