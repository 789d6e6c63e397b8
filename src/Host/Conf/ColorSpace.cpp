/*
 * Tells assigned colour code points from reserved ones by asking FFmpeg for their names, so the
 * answer follows the FFmpeg in use. The three single checks hand their enum's count and name
 * function to IsAssigned. IsValidColorSpace needs all three to pass, while ValidateColorSpace
 * judges each field alone.
 */
#include "Host/Conf/ColorSpace.h"

#include "Host/FFmpeg/FFmpeg.h"

#include <string_view>

namespace Ostrel::Conf {
namespace {

// FFmpeg has a name for every assigned code point, and "reserved" or none for the others.
template <class FFmpegEnum, class Code>
bool IsAssigned(Code code, FFmpegEnum count, const char* (*getName)(FFmpegEnum))
{
    // The enums can hold any 32-bit number, so the range is checked before the cast to FFmpeg's
    // type.
    if (static_cast<uint32_t>(code) >= static_cast<uint32_t>(count))
        return false;
    const char* name = getName(static_cast<FFmpegEnum>(code));
    // The null test comes first, since a string_view must not be built from a null pointer.
    return name && std::string_view(name) != "reserved";
}

} // namespace

bool IsValidColorPrimaries(ColorPrimaries primaries)
{
    return IsAssigned(primaries, AVCOL_PRI_NB, av_color_primaries_name);
}

bool IsValidTransferFunction(TransferFunction transfer)
{
    return IsAssigned(transfer, AVCOL_TRC_NB, av_color_transfer_name);
}

bool IsValidYCbCrMatrix(YCbCrMatrix matrix)
{
    return IsAssigned(matrix, AVCOL_SPC_NB, av_color_space_name);
}

bool IsValidColorSpace(const ColorSpace& colorSpace)
{
    return IsValidColorPrimaries(colorSpace.primaries) && IsValidTransferFunction(colorSpace.transfer) &&
           IsValidYCbCrMatrix(colorSpace.matrix);
}

} // namespace Ostrel::Conf

namespace Ostrel::Proc {

Conf::ColorSpace ValidateColorSpace(const Conf::ColorSpace& colorSpace)
{
    // Starts as unspecified throughout, and only valid fields are copied: the codes 1, 3, 1 become
    // 1, 2, 1, because transfer 3 is reserved.
    Conf::ColorSpace valid;
    if (IsValidColorPrimaries(colorSpace.primaries))
        valid.primaries = colorSpace.primaries;
    if (IsValidTransferFunction(colorSpace.transfer))
        valid.transfer = colorSpace.transfer;
    if (IsValidYCbCrMatrix(colorSpace.matrix))
        valid.matrix = colorSpace.matrix;
    return valid;
}

} // namespace Ostrel::Proc
