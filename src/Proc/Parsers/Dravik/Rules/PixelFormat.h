#pragma once

#include "Host/FFmpeg/FFmpeg.h"
#include "Proc/CodecParsers/H264CodecParams.h"
#include "Proc/CodecParsers/HEVCCodecParams.h"

namespace Ostrel::Proc {

/// The format that the sequence decodes to; AV_PIX_FMT_NONE for a bit depth that is not supported.
AVPixelFormat PixelFormatFromH264SPS(const CodecParsers::H264_SPS& sps);
AVPixelFormat PixelFormatFromHEVCSPS(const CodecParsers::HEVC_SPS& sps);

} // namespace Ostrel::Proc
