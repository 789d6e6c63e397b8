#pragma once

// Each function compares one of our H.264 records with the fields that FFmpeg traced for its unit.

#include "Proc/CodecParsers/H264CodecParams.h"
#include "trace/H26x.h"

namespace Ostrel::Test::H264 {

using namespace Proc::CodecParsers;

void CompareSPS(UnitCheck& check, const H264_SPS& sps);
void ComparePPS(UnitCheck& check, const H264_PPS& pps, const H264_SPS& sps);
void CompareSliceHeader(UnitCheck& check, const H264SliceHeader& header);
void CompareSEI(UnitCheck& check, const H264_SEI& sei);

} // namespace Ostrel::Test::H264

/// Compares the member of a record that bears the name of its syntax element.
#define H264_FIELD(record, name) Field(check, #name, (record).name)
