#pragma once

// FFmpeg's view of a stream, in the host's terms.

#include "Host/Conf/Geometry.h"
#include "Host/Conf/SampleTypes.h"
#include "Host/Core/Blob.h"
#include "Host/FFmpeg/FFmpeg.h"

#include <string>

namespace Ostrel {

/// FFmpeg's name of the codec.
std::string CodecIDToTextID(AVCodecID codec);
bool IsCodecIdKnown(AVCodecID codec);

namespace Proc {

bool IsTextSubtitle(AVCodecID codec);

/// Null when the implementation (an ImplNames value, or empty for any) has no such decoder.
const AVCodec* FindDecoder(AVCodecID codec, const std::string& implName);

SampleFormat SampleFormatOstrelFromFFMPEG(int format);

/// AV_PIX_FMT_NONE for a number that is no pixel format.
AVPixelFormat PixelFormatFromNumber(int number);

/// The layouts returned here own no memory.
AVChannelLayout DefaultAVChannelLayout(int channels);
AVChannelLayout AVChannelLayoutFromOstrel(ChannelLayout layout);

/// Keeps the number of channels, whatever the layout.
ChannelLayout OstrelFromAVChannelLayout(const AVChannelLayout& layout);

/// Null for a number that is no pixel format.
const AVPixFmtDescriptor* GetPixelFormatDescription(AVPixelFormat format);
int GetPixelChannelMaximalBits(const AVPixFmtDescriptor& description);

/// In bits per second; worked out from the sample size for PCM.
int64_t GetAudioBitrate(const AVCodecParameters* parameters);

/// The pixel aspect ratio of the container, else of the codec, else 1:1.
void GetStreamAspect(const AVStream* stream, int64_t& num, int64_t& den);

/// False when the container asks for no cropping.
bool GetFrameCroppingFromCodecParameters(FrameCropping& cropping, const AVCodecParameters* parameters);

/// Replaces the extradata by a copy of the blob.
void SetExtradata(AVCodecParameters* parameters, const boost::intrusive_ptr<IBlob>& blob);

inline std::span<const uint8_t> GetExtradata(const AVCodecParameters& parameters)
{
    return {parameters.extradata, parameters.extradata ? static_cast<size_t>(parameters.extradata_size) : 0};
}

} // namespace Proc
} // namespace Ostrel
