#pragma once

#include <cstdint>

namespace Ostrel::Proc::CodecParsers {

/// In luma samples.
struct PictureSize
{
    uint32_t width = 0;
    uint32_t height = 0;

    /// Less the columns and rows; unchanged when that would leave nothing.
    PictureSize Cropped(uint32_t columns, uint32_t rows) const
    {
        return columns < width && rows < height ? PictureSize{width - columns, height - rows} : *this;
    }

    bool operator==(const PictureSize&) const = default;
};

} // namespace Ostrel::Proc::CodecParsers
