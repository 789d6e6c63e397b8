/*
 * Runs the reference ffprobe and ffmpeg on a file and returns what they print, as raw text or as
 * one checksum per frame.
 */
#include "support/Judges.h"

#include "support/Support.h"

#include <sstream>
#include <stdexcept>

namespace Ostrel::Test {

std::string ProbeStreams(const std::string& path, const std::string& entries)
{
    return RunProcess(
               {ReferenceTool("ffprobe"), "-v", "error", "-show_entries", "stream=" + entries, "-of", "csv=p=0", path})
        .out;
}

std::vector<std::string> DecodeToChecksums(const std::string& path)
{
    const ProcessResult result =
        RunProcess({ReferenceTool("ffmpeg"), "-nostdin", "-v", "error", "-i", path, "-f", "framemd5", "-"});
    // At this log level ffmpeg writes only errors, so any text is a complaint.
    if (!result.err.empty())
        throw std::runtime_error(result.err);
    std::vector<std::string> checksums;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.starts_with('#'))
            checksums.push_back(line.substr(line.rfind(' ')));
    return checksums;
}

} // namespace Ostrel::Test
