/*
 * Turns the bit depth and chroma format of an H.264 or HEVC sequence parameter set into an FFmpeg
 * pixel format. Both codecs share one table of planar formats. H.264 stops at 10 bits, while HEVC
 * may go on to exchange the result for a full-range or an RGB format.
 */
#include "Proc/Parsers/Dravik/Rules/PixelFormat.h"

#include <algorithm>

namespace Ostrel::Proc {
namespace {

constexpr unsigned MAX_H264_BIT_DEPTH = 10;
constexpr unsigned CHROMA_FORMATS = 4;

struct FormatsOfDepth
{
    unsigned bitDepth;
    AVPixelFormat byChromaFormat[CHROMA_FORMATS];
};

// The columns are indexed by chroma_format_idc: 0 is monochrome, 1 is 4:2:0, 2 is 4:2:2 and 3 is
// 4:4:4. A depth without a row, such as 11, yields AV_PIX_FMT_NONE.
constexpr FormatsOfDepth PLANAR_FORMATS[] = {
    {8, {AV_PIX_FMT_GRAY8, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV422P, AV_PIX_FMT_YUV444P}},
    {9, {AV_PIX_FMT_GRAY9LE, AV_PIX_FMT_YUV420P9LE, AV_PIX_FMT_YUV422P9LE, AV_PIX_FMT_YUV444P9LE}},
    {10, {AV_PIX_FMT_GRAY10LE, AV_PIX_FMT_YUV420P10LE, AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_YUV444P10LE}},
    {12, {AV_PIX_FMT_GRAY12LE, AV_PIX_FMT_YUV420P12LE, AV_PIX_FMT_YUV422P12LE, AV_PIX_FMT_YUV444P12LE}},
};

AVPixelFormat PlanarFormat(unsigned bitDepth, unsigned chromaFormat)
{
    const auto* row = std::ranges::find(PLANAR_FORMATS, bitDepth, &FormatsOfDepth::bitDepth);
    return row != std::end(PLANAR_FORMATS) && chromaFormat < CHROMA_FORMATS ? row->byChromaFormat[chromaFormat]
                                                                            : AV_PIX_FMT_NONE;
}

// With the identity matrix the planes hold green, blue and red themselves. Formats without a case
// here, such as subsampled ones, pass through unchanged.
AVPixelFormat AsRGB(AVPixelFormat format)
{
    switch (format)
    {
    case AV_PIX_FMT_YUV444P:
        return AV_PIX_FMT_GBRP;
    case AV_PIX_FMT_YUV444P10LE:
        return AV_PIX_FMT_GBRP10LE;
    case AV_PIX_FMT_YUV444P12LE:
        return AV_PIX_FMT_GBRP12LE;
    default:
        return format;
    }
}

} // namespace

AVPixelFormat PixelFormatFromH264SPS(const CodecParsers::H264_SPS& sps)
{
    const unsigned bitDepth = sps.bit_depth_luma_minus8 + 8U;
    // An index outside the table counts as monochrome here, whereas for HEVC it yields
    // AV_PIX_FMT_NONE.
    const unsigned chromaFormat = sps.chroma_format_idc < CHROMA_FORMATS ? sps.chroma_format_idc : 0;
    return bitDepth <= MAX_H264_BIT_DEPTH ? PlanarFormat(bitDepth, chromaFormat) : AV_PIX_FMT_NONE;
}

AVPixelFormat PixelFormatFromHEVCSPS(const CodecParsers::HEVC_SPS& sps)
{
    const AVPixelFormat format = PlanarFormat(sps.bit_depth_luma_minus8 + 8U, sps.chroma_format_idc);
    const CodecParsers::VUIHeader& vui = sps.vui.header;
    // The range flag has a meaning only when both flags before it are set.
    const bool isFullRange =
        sps.vui_parameters_present_flag && vui.video_signal_type_present_flag && vui.video_full_range_flag;
    if (isFullRange && format == AV_PIX_FMT_YUV420P)
        return AV_PIX_FMT_YUVJ420P;
    return sps.GetColorSpace().matrix == Conf::YCbCrMatrix::Identity ? AsRGB(format) : format;
}

} // namespace Ostrel::Proc
