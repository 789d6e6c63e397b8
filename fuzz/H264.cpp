// An Annex B stream: its parameter sets fill a store, its slices are read against that, and whatever has
// a writer is written and read again.

#include "AnnexB.h"
#include "Proc/CodecParsers/H264CodecParams.h"

using namespace Ostrel::Fuzz;

namespace {

void UseSPS(Nalu unit)
{
    H264_SPS sps;
    sps.Decode(unit);
    // Cropping can only take away from the picture, so a cropped size above the full one aborts
    // the run.
    Expect(sps.GetCroppedPictureSize().width <= sps.GetPictureSize().width);
    Expect(sps.GetCroppedPictureSize().height <= sps.GetPictureSize().height);
    sps.GetColorSpace();
    Tolerate<BitstreamException>([&] { sps.GetMaxBR("high"); });
    Tolerate<BitstreamException>([&] { sps.GetMaxNumReorderFrames(); });
    // Decodes into the same object and therefore comes last: the queries above see the SPS as the
    // input gave it.
    Rewrite(sps, [&](Nalu written) { sps.Decode(written); });
}

void UseSlice(Nalu unit, const H264_PS& store)
{
    GetH264SliceType(unit);
    H264NALUToString(unit);
    Tolerate<BitstreamException>([&] {
        H26xBitstreamBuilder builder(true);
        H264SliceHeader::Create(store, unit)->AppendHeader(builder);
    });
    // Not tolerated here, so a refusal ends the visit and counts towards the failures that
    // ForEachUnit allows.
    const auto slice = H264Slice::Create(store, unit);
    Rewrite(*slice, [&](Nalu written) { slice->Decode(written, store); });
}

} // namespace

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Both are new for each input, so a find depends on that input alone.
    H264_PS store;
    H264_SEI sei;
    ForEachUnit({data, size}, [&](Nalu unit) {
        // Stored before it is used, so a slice sees the parameter sets that precede it in the
        // stream. A unit that the store refuses goes no further.
        store.AddNALU(unit);
        const int type = GetH264NALUType(unit);
        if (type == H264_NALU_SPS)
            UseSPS(unit);
        else if (type == H264_NALU_SEI)
            sei.Decode(unit);
        else if (IsH264VCL(type))
            UseSlice(unit, store);
    });
    return 0;
}
