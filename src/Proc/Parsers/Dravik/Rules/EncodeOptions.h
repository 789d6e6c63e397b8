#pragma once

#include "Host/Core/Property.h"
#include "Host/FFmpeg/FFmpeg.h"

namespace Ostrel::Proc {

/// Hints for an encoder that is to make a stream like this one: profile, preset, tuning and codec tag.
Core::Property GetEncodeOptions(const AVCodecParameters* parameters);

} // namespace Ostrel::Proc
