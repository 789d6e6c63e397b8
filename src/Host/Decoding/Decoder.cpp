/*
 * Turns the packets of one stream into pictures with libavcodec, with all times in microseconds.
 * ReadFrame takes pictures out of the codec and feeds it packets only when it has none ready; at
 * the end of the stream the codec is drained of what it still holds. Seek restarts this same path
 * at earlier and earlier places until a picture comes out that is early enough. That picture is
 * held back and becomes the result of the next ReadFrame.
 */
#include "Host/Decoding/Decoder.h"

#include "Host/FFmpeg/CodecUtils.h"
#include "Host/FFmpeg/FormatUtils.h"
#include "Host/FFmpeg/SafeTypes.h"
#include "Host/Proc/Errors.h"

#include <glog/logging.h>

#include <algorithm>

namespace Ostrel::Proc {

namespace {

// How far before a position the search for a key frame begins. It grows with each miss.
constexpr int64_t FIRST_PREROLL = AV_TIME_BASE / 2;
// Gives distances of 0.5 s, 2 s, 8 s, 32 s and so on, so that even a far key frame is found in few
// attempts.
constexpr int64_t PREROLL_GROWTH = 4;

// The context owns the copy and frees it with FFmpeg's allocator, hence av_mallocz. The zeroed
// padding is there because FFmpeg's bitstream readers may read beyond the end of the data.
void CopyExtradata(AVCodecContext& context, const IBlob& configuration)
{
    const size_t size = configuration.GetSize();
    context.extradata = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context.extradata)
        RaiseOutOfMemory("Can't allocate a codec configuration", size);
    std::copy_n(configuration.GetData(), size, context.extradata);
    context.extradata_size = static_cast<int>(size);
}

CodecContextPtr OpenCodec(const Conf::IFormatCodec& format, const std::string& implName)
{
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(format.GetCodecID().c_str());
    const AVCodec* codec = descriptor ? FindDecoder(descriptor->id, implName) : nullptr;
    if (!codec || codec->type != AVMEDIA_TYPE_VIDEO)
        Raise<ProcException>("No video decoder for the stream");

    CodecContextPtr context(avcodec_alloc_context3(codec));
    if (!context)
        RaiseOutOfMemory("Can't allocate a decoder", sizeof(AVCodecContext));
    // Both this and the extradata must be in place before avcodec_open2, which sets the codec up
    // from them.
    context->pkt_timebase = {1, AV_TIME_BASE};
    if (format.GetPrivateData())
        CopyExtradata(*context, *format.GetPrivateData());
    if (const int result = avcodec_open2(context.get(), codec, nullptr); result < 0)
        Raise<ProcException>("Can't open the decoder (" + GetErrorDescriptionFFMPEG(result) + ")");
    return context;
}

class VideoDecoder final : public RefCounted<IDecoder>
{
public:
    VideoDecoder(boost::intrusive_ptr<IStream> stream, const std::string& implName)
        : m_stream(std::move(stream)), m_codec(OpenCodec(*m_stream->GetFormatCodec(), implName))
    {
    }

    int64_t GetDuration() override { return m_stream->GetDuration(); }

    // A parser lands near a time, not on the key frame that the time needs.
    void Seek(int64_t time) override
    {
        // A time past the end searches back from the end, since a preroll counted from far beyond
        // it would find no packets.
        const int64_t latest = std::max<int64_t>(std::min(time, GetDuration()), 0);
        // For a time of 10 s the attempts start at 9.5 s, 8 s, 2 s and 0. Capping the preroll
        // before it is multiplied keeps it from overflowing.
        for (int64_t preroll = FIRST_PREROLL;; preroll = std::min(preroll, INT64_MAX / PREROLL_GROWTH) * PREROLL_GROWTH)
        {
            const int64_t start = std::max<int64_t>(latest - preroll, 0);
            RestartAt(start);
            m_heldFrame = DecodeFrame();
            // At 0 there is nothing earlier to try, so whatever was decoded is accepted, even
            // null. This also ends the loop for a negative time.
            if (start == 0 || (m_heldFrame && m_heldFrame->GetTime() <= time))
                return;
        }
    }

    boost::intrusive_ptr<Frame> ReadFrame() override { return m_heldFrame ? std::move(m_heldFrame) : DecodeFrame(); }

private:
    // Seeking and flushing belong together: the flush drops pictures and references from the old
    // place, and lets a drained codec take packets again.
    void RestartAt(int64_t time)
    {
        m_stream->Seek(time);
        avcodec_flush_buffers(m_codec.get());
        m_hasKeyFrame = false;
        m_isDrained = false;
        m_nextTime = time;
    }

    boost::intrusive_ptr<Frame> DecodeFrame()
    {
        auto frame = Frame::Create();
        AVFrame* picture = frame->GetAVFrame();
        // Any failure to receive, be it a lack of input or a decoding error, is answered with
        // another packet. Only after the null packet has been sent does it mean the end.
        while (avcodec_receive_frame(m_codec.get(), picture) < 0)
        {
            if (m_isDrained)
                return nullptr;
            SendPacket();
        }

        // Program streams don't stamp every picture.
        if (picture->pts == AV_NOPTS_VALUE)
            picture->pts = picture->pkt_dts != AV_NOPTS_VALUE ? picture->pkt_dts : m_nextTime;
        // The guess for a next picture without timestamps: one at 1,000,000 that lasts 40,000 puts
        // it at 1,040,000. The sum saturates, as damaged streams can carry extreme values.
        m_nextTime = av_sat_add64(picture->pts, picture->duration);
        return frame;
    }

    // What precedes the first key frame refers to pictures that the decoder has not seen.
    void SendPacket()
    {
        auto packet = m_stream->ReadPacket();
        while (packet && !m_hasKeyFrame && !packet->IsKeyFrame())
            packet = m_stream->ReadPacket();
        m_hasKeyFrame = true;
        m_isDrained = !packet;

        // A null packet tells libavcodec to drain. A packet that it refuses is only logged, and
        // the loop in DecodeFrame goes on to the next.
        const PacketPtr timed = packet ? InMicroseconds(*packet) : nullptr;
        if (const int result = avcodec_send_packet(m_codec.get(), timed.get()); result < 0)
            VLOG(21) << "Can't decode a packet: " << GetErrorDescriptionFFMPEG(result);
    }

    // Works on a copy because the stream's packet is const. Its timestamps must match the
    // pkt_timebase that OpenCodec sets.
    static PacketPtr InMicroseconds(const IDataPacket& packet)
    {
        PacketPtr copy = CopyPacket(packet.GetAVPacket());
        if (!copy)
            RaiseOutOfMemory("Can't copy a packet", sizeof(AVPacket));
        copy->pts = packet.GetPts();
        copy->dts = packet.GetDts();
        copy->duration = std::max<int64_t>(packet.GetDuration(), 0);
        return copy;
    }

    boost::intrusive_ptr<IStream> m_stream;
    // Must stay declared after m_stream, from which its initializer reads the format.
    CodecContextPtr m_codec;
    boost::intrusive_ptr<Frame> m_heldFrame; // decoded by Seek to learn where it is
    bool m_hasKeyFrame = false;
    bool m_isDrained = false;
    int64_t m_nextTime = 0;
};

class FFmpegDecoderFactory final : public RefCounted<DecoderFactory>
{
public:
    boost::intrusive_ptr<IDecoder> CreateDecoder(const boost::intrusive_ptr<IStream>& stream,
                                                 const std::string& implName) override
    {
        return new VideoDecoder(stream, implName);
    }
};

} // namespace

boost::intrusive_ptr<DecoderFactory> DecoderFactory::Create()
{
    return new FFmpegDecoderFactory;
}

} // namespace Ostrel::Proc
