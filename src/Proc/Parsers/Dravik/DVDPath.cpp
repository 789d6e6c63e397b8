#include "Proc/Parsers/Dravik/DVDPath.h"

#include "Host/Proc/DVDReader.h"

#include <boost/algorithm/string/predicate.hpp>

#include <cstdlib>

namespace Ostrel::Proc {
namespace {

constexpr size_t MAX_LENGTH_AFTER_PREFIX = 2048;
constexpr long MAX_TITLE = 100;

bool EndsInSeparator(std::string_view text)
{
    return text.ends_with('/') || text.ends_with('\\');
}

std::string_view DropSeparator(std::string_view text)
{
    return text.substr(0, text.size() - (EndsInSeparator(text) ? 1 : 0));
}

std::string_view FindRoot(std::string_view folder)
{
    constexpr std::string_view VIDEO_TS = "video_ts";
    std::string_view above = DropSeparator(folder);
    if (!boost::iends_with(above, VIDEO_TS, std::locale::classic()))
        return folder;
    above.remove_suffix(VIDEO_TS.size());
    // A name that merely ends in the same letters, such as "my_video_ts", has no separator here
    // and stays whole. So does "/VIDEO_TS", whose root would otherwise be empty.
    return above.size() > 1 && EndsInSeparator(above) ? DropSeparator(above) : folder;
}

// As atoi reads it, but defined for a number of any length.
int ReadTitle(std::string_view text)
{
    // Text after the digits is ignored. A number too long for long comes back as its limit and so
    // becomes 0 below.
    const long title = std::strtol(std::string(text).c_str(), nullptr, 10);
    return title >= 0 && title <= MAX_TITLE ? static_cast<int>(title) : 0;
}

} // namespace

std::optional<DVDPath> ParseDVDPath(std::string_view path)
{
    const size_t prefix = path.find(IDVDReader::DVD_PATH_PREFIX);
    if (prefix == std::string_view::npos)
        return std::nullopt;
    path.remove_prefix(prefix + IDVDReader::DVD_PATH_PREFIX.size());

    // Without a marker, find returns npos, and the minimum turns that into the end of the path.
    const size_t marker = std::min(path.find(IDVDReader::DVD_TITLE_PREFIX), path.size());
    if (marker == 0 || path.size() > MAX_LENGTH_AFTER_PREFIX)
        return std::nullopt;

    const std::string_view folder = DropSeparator(path.substr(0, marker));
    const int title = marker < path.size() ? ReadTitle(path.substr(marker + IDVDReader::DVD_TITLE_PREFIX.size())) : 0;
    return DVDPath{std::string(folder), std::string(FindRoot(folder)), title};
}

} // namespace Ostrel::Proc
