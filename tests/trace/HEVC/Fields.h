#pragma once

// Each function compares one of our HEVC records with the fields that FFmpeg traced for its unit.

#include "Proc/CodecParsers/HEVCCodecParams.h"
#include "trace/H26x.h"

namespace Ostrel::Test::HEVC {

using namespace Proc::CodecParsers;

void CompareVPS(UnitCheck& check, const HEVC_VPS& vps);
void CompareSPS(UnitCheck& check, const HEVC_SPS& sps, const HEVC_VPS& vps);
void ComparePPS(UnitCheck& check, const HEVC_PPS& pps, const HEVC_SPS& sps);
void CompareSliceHeader(UnitCheck& check, const HEVCSliceHeader& header, const HEVC_PPS& pps, const HEVC_SPS& sps);

// The structures that stand in more than one kind of unit.
void ComparePTL(UnitCheck& check, const HEVC_PTL& ptl, size_t maxNumSubLayersMinus1);
void CompareHRD(UnitCheck& check, const HEVC_HRD& hrd, bool commonInfPresentFlag, size_t maxNumSubLayersMinus1);
void CompareScalingList(UnitCheck& check, const HEVCScalingList& list);
void CompareRefPicSet(UnitCheck& check, const HEVC_SPS& sps, const HEVCShortTermRefPicSet& set, size_t stRpsIdx);
void ComparePalette(UnitCheck& check, std::string_view name, const HEVCPalette& palette, size_t size);

/// True when the trace shows a range extension that we pass over because of the SPS's profile.
bool HasUnreadRangeExtension(const UnitCheck& check, const HEVC_SPS& sps);

} // namespace Ostrel::Test::HEVC

/// Compare the member of a record that bears the name of its syntax element, or one entry of it.
#define HEVC_FIELD(record, name) Field(check, #name, (record).name)
#define HEVC_ENTRY(record, name, i) Field(check, At(#name, i), (record).name[i])
