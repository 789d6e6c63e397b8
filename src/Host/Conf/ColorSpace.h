#pragma once

#include <cstdint>

namespace Ostrel::Conf {

// Code points of ITU-T H.273, which FFmpeg and the video coding standards share. Any number can be
// stored; only those that the project names are listed.
enum class ColorPrimaries : uint32_t
{
    BT709 = 1,
    Unspecified = 2,
};

enum class TransferFunction : uint32_t
{
    BT709 = 1,
    Unspecified = 2,
    SRGB = 13,
};

enum class YCbCrMatrix : uint32_t
{
    Identity = 0,
    BT709 = 1,
    Unspecified = 2,
};

struct ColorSpace
{
    ColorPrimaries primaries = ColorPrimaries::Unspecified;
    TransferFunction transfer = TransferFunction::Unspecified;
    YCbCrMatrix matrix = YCbCrMatrix::Unspecified;

    static constexpr ColorSpace FromCodePoints(uint32_t primaries, uint32_t transfer, uint32_t matrix)
    {
        return {ColorPrimaries{primaries}, TransferFunction{transfer}, YCbCrMatrix{matrix}};
    }

    bool operator==(const ColorSpace&) const = default;
};

/// True for a code point that H.273 assigns, "unspecified" included; false for a reserved one.
bool IsValidColorPrimaries(ColorPrimaries primaries);
bool IsValidTransferFunction(TransferFunction transfer);
bool IsValidYCbCrMatrix(YCbCrMatrix matrix);
bool IsValidColorSpace(const ColorSpace& colorSpace);

} // namespace Ostrel::Conf

namespace Ostrel::Proc {

/// Replaces each reserved code point by "unspecified".
Conf::ColorSpace ValidateColorSpace(const Conf::ColorSpace& colorSpace);

} // namespace Ostrel::Proc
