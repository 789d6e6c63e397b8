#pragma once

// The least that a program must do to read a file with FFmpeg: the yardstick of the benchmarks.

#include "Host/FFmpeg/FFmpeg.h"

#include <memory>
#include <stdexcept>
#include <string>

class BareInput
{
public:
    explicit BareInput(const std::string& path)
    {
        AVFormatContext* context = nullptr;
        avformat_open_input(&context, path.c_str(), nullptr, nullptr);
        m_context.reset(context);
        if (!context || avformat_find_stream_info(context, nullptr) < 0)
            throw std::runtime_error("FFmpeg can't open " + path);
    }

    /// Returns the number of audio and video packets.
    int64_t ReadToEnd()
    {
        int64_t count = 0;
        for (AVPacket packet{}; av_read_frame(m_context.get(), &packet) >= 0; av_packet_unref(&packet))
            count += m_context->streams[packet.stream_index]->codecpar->codec_type != AVMEDIA_TYPE_DATA;
        return count;
    }

private:
    struct Closer
    {
        void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
    };

    std::unique_ptr<AVFormatContext, Closer> m_context;
};
