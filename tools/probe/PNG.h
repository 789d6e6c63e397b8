#pragma once

#include "Host/FFmpeg/FFmpeg.h"

#include <string>

namespace Ostrel::Probe {

/// Writes the picture in RGB, at its stored size and with its pixel aspect ratio. Raises when it can't.
void WritePNG(const AVFrame& picture, const std::string& path);

} // namespace Ostrel::Probe
