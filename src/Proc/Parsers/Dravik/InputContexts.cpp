/*
 * Opens a media input from a path or an existing I/O object and returns it in a shared container.
 * The format context is allocated before it is opened.
 */
#include "Proc/Parsers/Dravik/InputContexts.h"

#include "Host/FFmpeg/FormatUtils.h"

#include <fmt/format.h>

namespace Ostrel::Proc {

const std::unordered_set<std::string> RawVideoFormatNames = {
    "avs2", "avs3", "cavsvideo", "dirac", "dnxhd", "h261", "h263", "h264", "hevc", "mpegvideo", "vvc",
};

std::shared_ptr<AVFormatContextContainer> CreateFileContainer(const ioPath& path, const AVInputFormat* format,
                                                              const SettingsParser& settings)
{
    SafeDictionary options;
    // A raw stream has no container to state its timing, so the demuxer gets the configured rate,
    // 25 over 1 as "25/1". A null format has no name to look up, so it gets none.
    if (format && RawVideoFormatNames.contains(format->name))
    {
        const auto [num, den] = settings.m_rawFrameRate;
        PutMetadata(options.GetAddress(), "framerate", fmt::format("{}/{}", num, den));
    }

    SafeFormatContextInput input;
    input.Alloc();
    input.OpenFile(path.utf8string(), format, options);
    return std::make_shared<AVFormatContextContainer>(std::move(input));
}

std::shared_ptr<AVFormatContextContainer> CreateMemoryContainer(const SafeIOContext& io)
{
    SafeFormatContextInput input;
    input.Alloc();
    input.OpenMemory(io, {});
    return std::make_shared<AVFormatContextContainer>(std::move(input));
}

} // namespace Ostrel::Proc
