#pragma once

// FFmpeg's C headers, for C++.

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>

// Exported by libavformat, but declared in a header that it doesn't install.
void avpriv_stream_set_need_parsing(AVStream* stream, enum AVStreamParseType type);

// Added to libavformat by deps/ffmpeg/stream_accessors.c.
int64_t av_stream_get_first_dts(const AVStream* stream);
int64_t av_stream_get_start_skip_samples(const AVStream* stream);
}

static_assert(LIBAVFORMAT_VERSION_MAJOR == 61, "FFmpeg 7.1 is needed: see deps/ffmpeg/build.sh");
