#pragma once

#include "Host/Core/Exception.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Ostrel::Test {

using Bytes = std::vector<uint8_t>;

/// "00 00 01 b3"; blanks are ignored.
Bytes Hex(std::string_view digits);

/// "1 010 011", filled with zeros to a whole byte; blanks are ignored.
Bytes Bits(std::string_view digits);

inline Bytes ToBytes(std::span<const uint8_t> bytes)
{
    return {bytes.begin(), bytes.end()};
}

/// The path of a file that a recipe made: Fixture("h264/high.264") comes from recipes/h264.sh.
std::string Fixture(std::string_view name);

/// The path of a file among the media written by others, which may lie beside the clone; empty when it
/// doesn't. The project's tests pass without them, so a test that needs one skips.
std::string ForeignMedia(std::string_view name);

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::span<const uint8_t> bytes);

/// A new, empty folder that goes away with this object.
class TempFolder
{
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::string& Path() const { return m_path; }
    std::string operator/(std::string_view name) const { return m_path + '/' + std::string(name); }

private:
    std::string m_path;
};

struct ProcessResult
{
    int status = 0; ///< the exit status, or 128 plus the signal
    std::string out;
    std::string err;
};

/// Runs a program without a shell and waits for it.
ProcessResult RunProcess(const std::vector<std::string>& command);

/// The path of "ffmpeg" or "ffprobe" in the project's own FFmpeg 7.1, the tests' outside judge.
std::string ReferenceTool(std::string_view name);

/// The message of the E that the action raises, or "nothing raised".
template <class E = Exception, class Action>
std::string RaisedMessage(Action&& action)
{
    try
    {
        action();
    }
    catch (const E& exception)
    {
        return GetDescription(exception);
    }
    return "nothing raised";
}

} // namespace Ostrel::Test
