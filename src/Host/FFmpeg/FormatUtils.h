#pragma once

// FFmpeg's view of an input, in the host's terms.

#include "Host/FFmpeg/FFmpeg.h"

#include <span>
#include <string>
#include <unordered_map>

namespace Ostrel::Proc {

/// The demuxer's name, or the container's own where one demuxer serves several (see Conf::IFormatFile).
/// May look at the first bytes of the input; the read position stays.
std::string GetContainerFormat(AVFormatContext* context);

bool IsSingleImageContainer(const std::string& formatName, const AVFormatContext* context);

/// Every demuxer, by its name.
const std::unordered_map<std::string, const AVInputFormat*>& GetFFMPEGSupportedInputFormats();

struct MovieProbe
{
    std::string filename;
    std::span<const uint8_t> head; ///< the first bytes of the input
};

struct ProbeResult
{
    std::string formatName; ///< a key of GetFFMPEGSupportedInputFormats; empty when no format fits
    int score = 0;          ///< from 0 to 100
};

void DetectFileInputFormat(const MovieProbe& probe, ProbeResult& result);

/// The context's streams. Reading a packet can add one, which invalidates the span.
inline std::span<AVStream*> GetStreams(const AVFormatContext* context)
{
    return {context->streams, context->nb_streams};
}

inline bool IsVideo(const AVStream& stream)
{
    return stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
}

inline bool IsAudio(const AVStream& stream)
{
    return stream.codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
}

inline bool IsSubtitle(const AVStream& stream)
{
    return stream.codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE;
}

/// The index of the stream of that type which FFmpeg would play; negative when there is none.
inline int FindBestStream(AVFormatContext* context, AVMediaType type)
{
    return av_find_best_stream(context, type, -1, -1, nullptr, 0);
}

/// Negative on failure.
inline int SeekToByte(AVFormatContext* context, int64_t position)
{
    return av_seek_frame(context, -1, position, AVSEEK_FLAG_BYTE);
}

/// The value, or "" when the key is absent.
std::string GetMetadata(const AVDictionary* dictionary, const std::string& key);
void PutMetadata(AVDictionary** dictionary, const std::string& key, const std::string& value);

/// Searches without regard to ASCII case; null when the needle is absent.
const char* stristr(const char* text, const char* needle);

std::string GetErrorDescriptionFFMPEG(int code);

/// Custom I/O callbacks whose opaque is an IMediaSource. They let the source's exceptions pass, so
/// FFmpeg must call them through a SafeIOContext.
int FFReadCallback(void* source, uint8_t* buffer, int size);
int64_t FFSeekRCallback(void* source, int64_t offset, int whence);

} // namespace Ostrel::Proc
