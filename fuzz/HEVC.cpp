// An Annex B stream: its parameter sets fill a store, its slice headers are read against that, and each
// SPS is written and read again.

#include "AnnexB.h"
#include "Proc/CodecParsers/HEVCCodecParams.h"

using namespace Ostrel::Fuzz;

namespace {

void UseSPS(Nalu unit, const HEVC_PS& store)
{
    const auto sps = std::make_unique<HEVC_SPS>();
    sps->Decode(unit, store);
    Expect(sps->GetCroppedPictureSize().width <= sps->GetPictureSize().width);
    Expect(sps->GetCroppedPictureSize().height <= sps->GetPictureSize().height);
    sps->GetColorSpace();
    sps->GetMaxNumReorderPics();

    // The writer puts every SPS into the base layer, whose limits that of another layer may break.
    BitsReader reader(unit);
    H26xBitstreamBuilder builder(true);
    if (HEVCNALUHeader::Read(reader).nuh_layer_id == 0)
        Rewrite(*sps, [&](Nalu written) { sps->Decode(written, store); });
    else
        sps->Append(builder);
}

} // namespace

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HEVC_PS store;
    ForEachUnit({data, size}, [&](Nalu unit) {
        store.AddNALU(unit);
        if (GetHEVCNALUType(unit) == HEVC_NALU_SPS)
            UseSPS(unit, store);
        else
            HEVCSliceHeader::Create(store, unit);
    });
    for (const auto& vps : store.vps)
        vps->GetMaxNumReorderPics();
    return 0;
}
