#pragma once

#include <cstdint>

namespace Ostrel::Proc::CodecParsers {

/// In luma samples.
struct PictureSize
{
    uint32_t width = 0;
    uint32_t height = 0;

    bool operator==(const PictureSize&) const = default;
};

} // namespace Ostrel::Proc::CodecParsers
