#pragma once

// FFmpeg's C headers, for C++.

#include <cstdint>
#include <cstring>
#include <type_traits>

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

namespace Ostrel::Proc {

/// FFmpeg's enumeration fields hold whatever number a file or a decoder put there, and C++ may not read a number
/// outside an enumeration's range as that enumeration. This reads the field's bytes as the integer that they are.
template <class Enum>
    requires std::is_enum_v<Enum>
int EnumNumber(const Enum& field)
{
    static_assert(sizeof(Enum) == sizeof(int));
    int number = 0;
    std::memcpy(&number, &field, sizeof number); // a copy of bytes, which no compiler checks as an enumeration
    return number;
}

/// The field as its enumeration when it holds one of the values from 0 up to `count`, else `fallback`.
template <class Enum>
    requires std::is_enum_v<Enum>
Enum EnumOr(const Enum& field, Enum count, Enum fallback)
{
    const int number = EnumNumber(field);
    return number >= 0 && number < count ? static_cast<Enum>(number) : fallback;
}

} // namespace Ostrel::Proc
