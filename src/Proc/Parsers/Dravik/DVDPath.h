#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Ostrel::Proc {

/// The parts of "dvd://path_to_dvd:title=1".
struct DVDPath
{
    /// Without a closing separator.
    std::string folder;

    /// The folder above `folder` when that is VIDEO_TS, else `folder` itself.
    std::string root;

    /// From 1 to 100. 0 stands for the disc alone, and for any other number.
    int title = 0;
};

/// Text before the prefix is ignored. Empty for a path without prefix or folder, and for an over-long one.
std::optional<DVDPath> ParseDVDPath(std::string_view path);

} // namespace Ostrel::Proc
