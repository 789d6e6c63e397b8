#include "Proc/Parsers/Dravik/Rules/SubtitleHeader.h"

#include <algorithm>
#include <charconv>
#include <optional>

// Read by hand: std::regex recurses once per character, so a long run of blanks overflows the stack.

namespace Ostrel::Proc {
namespace {

constexpr std::string_view SCRIPT_TYPE = "ScriptType: v";
constexpr std::string_view DIGITS = "0123456789";
constexpr std::string_view BLANKS = " \t\v\f\r";
constexpr double LAST_SSA_VERSION = 4.0;

struct ScriptType
{
    std::string_view version;
    bool plus;
};

/// Both take what they name off the front of the text, and tell whether it was there.
bool SkipAnyOf(std::string_view& text, std::string_view characters)
{
    const size_t count = std::min(text.find_first_not_of(characters), text.size());
    text.remove_prefix(count);
    return count > 0;
}

bool Skip(std::string_view& text, char character)
{
    const bool found = text.starts_with(character);
    text.remove_prefix(found ? 1 : 0);
    return found;
}

/// Reads "4.00+" up to the end of its line.
std::optional<ScriptType> ReadScriptType(std::string_view text)
{
    std::string_view rest = text;
    if (!SkipAnyOf(rest, DIGITS) || !Skip(rest, '.') || !SkipAnyOf(rest, DIGITS))
        return std::nullopt;
    const std::string_view version = text.substr(0, text.size() - rest.size());
    const bool plus = Skip(rest, '+');
    SkipAnyOf(rest, BLANKS);
    return Skip(rest, '\n') ? std::optional(ScriptType{version, plus}) : std::nullopt;
}

bool IsSSA(const ScriptType& type)
{
    double version = 0;
    if (std::from_chars(type.version.data(), type.version.data() + type.version.size(), version).ec != std::errc())
        return false;
    return version < LAST_SSA_VERSION || (version == LAST_SSA_VERSION && !type.plus);
}

} // namespace

bool IsSSAHeader(std::string_view header)
{
    for (size_t at = 0; (at = header.find(SCRIPT_TYPE, at)) != std::string_view::npos;)
    {
        at += SCRIPT_TYPE.size();
        if (const auto type = ReadScriptType(header.substr(at)))
            return IsSSA(*type);
    }
    return false;
}

} // namespace Ostrel::Proc
