/*
 * Picks a new comparer for a codec, so that each stream keeps its own state; the callers pass over
 * codecs for which this returns null.
 */
#include "trace/AV1/Comparer.h"
#include "trace/Comparison.h"
#include "trace/H264/Comparer.h"
#include "trace/HEVC/Comparer.h"

namespace Ostrel::Test {

std::unique_ptr<Comparer> CreateComparer(AVCodecID codec)
{
    switch (codec)
    {
    case AV_CODEC_ID_H264:
        return CreateH264Comparer();
    case AV_CODEC_ID_HEVC:
        return CreateHEVCComparer();
    case AV_CODEC_ID_AV1:
        return CreateAV1Comparer();
    default:
        return nullptr;
    }
}

} // namespace Ostrel::Test
