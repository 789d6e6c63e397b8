#pragma once

// What the project's own FFmpeg says of a file.

#include <string>
#include <vector>

namespace Ostrel::Test {

/// ffprobe's values for entries such as "width,height", in its own order: a line for each stream.
std::string ProbeStreams(const std::string& path, const std::string& entries);

/// A checksum for each decoded frame. Raises when the decoder complains.
std::vector<std::string> DecodeToChecksums(const std::string& path);

} // namespace Ostrel::Test
