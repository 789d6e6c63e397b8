#pragma once

#include "Host/Core/Path.h"
#include "Host/FFmpeg/SafeTypes.h"
#include "Host/Proc/Settings.h"

#include <unordered_set>

namespace Ostrel::Proc {

/// FFmpeg's demuxers of raw elementary video streams.
extern const std::unordered_set<std::string> RawVideoFormatNames;

/// Both open an input as SafeFormatContextInput describes. A null format is probed for.
std::shared_ptr<AVFormatContextContainer> CreateFileContainer(const ioPath& path, const AVInputFormat* format,
                                                              const SettingsParser& settings);
std::shared_ptr<AVFormatContextContainer> CreateMemoryContainer(const SafeIOContext& io);

} // namespace Ostrel::Proc
