#include "Host/FFmpeg/FormatUtils.h"

#include "Host/Conf/FormatFile.h"
#include "Host/Core/Exception.h"
#include "Host/Proc/MediaSource.h"

extern "C" {
#include <libavutil/avstring.h>
}

#include <algorithm>
#include <bit>
#include <vector>

namespace Ostrel::Proc {
namespace {

using Conf::IFormatFile;

std::string PeekHead(AVIOContext* input, int size)
{
    const int64_t position = avio_tell(input);
    if (!(input->seekable & AVIO_SEEKABLE_NORMAL) || avio_seek(input, 0, SEEK_SET) < 0)
        return {};
    std::string head(size, '\0');
    head.resize(std::max(avio_read(input, reinterpret_cast<uint8_t*>(head.data()), size), 0));
    avio_seek(input, position, SEEK_SET);
    return head;
}

// The DocType element of the EBML header, RFC 8794 11.2.6.
bool HasWebMDocType(AVIOContext* input)
{
    constexpr int EBML_HEADER_BYTES = 256;
    constexpr std::string_view DOCTYPE_ID = "\x42\x82";

    const std::string head = PeekHead(input, EBML_HEADER_BYTES);
    const size_t element = head.find(DOCTYPE_ID);
    if (element == std::string::npos)
        return false;
    const size_t sizeField = element + DOCTYPE_ID.size();
    const size_t value = sizeField + 1 + std::countl_zero(static_cast<uint8_t>(head[sizeField]));
    return value < head.size() && std::string_view(head).substr(value).starts_with("webm");
}

std::string GetMajorBrand(const AVFormatContext* context)
{
    return GetMetadata(context->metadata, "major_brand");
}

std::string NameByBrand(const std::string& brand)
{
    if (brand.starts_with("qt"))
        return "mov";
    return brand.starts_with("3g") ? "3gp" : IFormatFile::FORMAT_MP4;
}

// HEIF and AVIF pictures; their sequences have other brands.
bool IsStillHEIF(const AVFormatContext* context)
{
    return av_match_name(GetMajorBrand(context).c_str(), "mif1,heic,heix,avif") &&
           std::ranges::all_of(GetStreams(context), [](const AVStream* stream) { return stream->nb_frames <= 1; });
}

} // namespace

std::string GetContainerFormat(AVFormatContext* context)
{
    std::string demuxer = context->iformat->name;
    if (demuxer == IFormatFile::FORMAT_ISOBMFF)
        return NameByBrand(GetMajorBrand(context));
    if (demuxer == "matroska,webm")
        return HasWebMDocType(context->pb) ? IFormatFile::FORMAT_WEBM : IFormatFile::FORMAT_MATROSKA;
    if (demuxer == "swf")
        return PeekHead(context->pb, 3) == "CWS" ? IFormatFile::FORMAT_CSWF : IFormatFile::FORMAT_SWF;
    if (demuxer == "alias_pix" || demuxer == "brender_pix")
        return IFormatFile::FORMAT_PIX;
    return demuxer;
}

bool IsSingleImageContainer(const std::string& formatName, const AVFormatContext* context)
{
    if (formatName == IFormatFile::FORMAT_MP4)
        return IsStillHEIF(context);
    return formatName == "image2" || formatName == IFormatFile::FORMAT_PIX || formatName.ends_with("_pipe");
}

const std::unordered_map<std::string, const AVInputFormat*>& GetFFMPEGSupportedInputFormats()
{
    static const auto formats = [] {
        std::unordered_map<std::string, const AVInputFormat*> all;
        void* cursor = nullptr;
        while (const AVInputFormat* format = av_demuxer_iterate(&cursor))
            all.emplace(format->name, format);
        return all;
    }();
    return formats;
}

void DetectFileInputFormat(const MovieProbe& probe, ProbeResult& result)
{
    constexpr size_t MAX_PROBE_BYTES = 1 << 20;

    const auto head = probe.head.first(std::min(probe.head.size(), MAX_PROBE_BYTES));
    std::vector<uint8_t> padded(head.size() + AVPROBE_PADDING_SIZE);
    std::ranges::copy(head, padded.begin());
    const AVProbeData data{probe.filename.c_str(), padded.data(), static_cast<int>(head.size()), nullptr};

    int score = 0;
    const AVInputFormat* format = av_probe_input_format3(&data, /*is_opened*/ 1, &score);
    result = format ? ProbeResult{format->name, score} : ProbeResult{};
}

std::string GetMetadata(const AVDictionary* dictionary, const std::string& key)
{
    const AVDictionaryEntry* entry = av_dict_get(dictionary, key.c_str(), nullptr, 0);
    return entry ? entry->value : "";
}

void PutMetadata(AVDictionary** dictionary, const std::string& key, const std::string& value)
{
    if (av_dict_set(dictionary, key.c_str(), value.c_str(), 0) < 0)
        RaiseOutOfMemory("Can't allocate dictionary entry", key.size() + value.size());
}

const char* stristr(const char* text, const char* needle)
{
    return text ? av_stristr(text, needle) : nullptr;
}

std::string GetErrorDescriptionFFMPEG(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

int FFReadCallback(void* source, uint8_t* buffer, int size)
{
    const size_t count = static_cast<IMediaSource*>(source)->Read({buffer, static_cast<size_t>(size)});
    return count > 0 ? static_cast<int>(count) : AVERROR_EOF;
}

// FFmpeg turns relative seeks into absolute ones itself, and seeks from the end only to learn a size
// that AVSEEK_SIZE did not give.
int64_t FFSeekRCallback(void* source, int64_t offset, int whence)
{
    auto& input = *static_cast<IMediaSource*>(source);
    switch (whence & ~AVSEEK_FORCE)
    {
    case SEEK_SET:
        return offset >= 0 && input.Seek(offset) ? offset : AVERROR(ESPIPE);
    case AVSEEK_SIZE:
        if (const int64_t size = input.GetSize(); size >= 0)
            return size;
        return AVERROR(ENOSYS);
    default:
        return AVERROR(ENOSYS);
    }
}

} // namespace Ostrel::Proc
