#pragma once

#include <cstdint>

namespace Ostrel {

/// FFmpeg's AVPixelFormat number.
enum class PixFmt : int32_t
{
    None = -1,
};

/// FFmpeg's AVColorRange number.
enum class PixelColorRange : int32_t
{
    Unspecified = 0,
    Limited = 1,
    Full = 2,
};

/// FFmpeg's AVSampleFormat number.
enum class SampleFormat : int32_t
{
    None = -1,
};

/// The speakers of an audio stream. Values from 1 to StereoDownmix are named layouts (see
/// Host/FFmpeg/CodecUtils.h); Discrete + n is n channels whose positions have no name here.
enum class ChannelLayout : uint32_t
{
    Unknown = 0,
    Mono = 1,
    Stereo = 2,
    StereoDownmix = 28,
    Discrete = 256,
};

} // namespace Ostrel
