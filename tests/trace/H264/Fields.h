#pragma once

// Each function compares one of our H.264 records with the fields that FFmpeg traced for its unit.

#include "Proc/CodecParsers/H264CodecParams.h"
#include "trace/Comparison.h"

namespace Ostrel::Test::H264 {

using namespace Proc::CodecParsers;

void CompareSPS(UnitCheck& check, const H264_SPS& sps);
void ComparePPS(UnitCheck& check, const H264_PPS& pps, const H264_SPS& sps);
void CompareSliceHeader(UnitCheck& check, const H264SliceHeader& header);
void CompareSEI(UnitCheck& check, const H264_SEI& sei);

/// UnitCheck::Field for an element that is 0 when absent, and of which our record keeps the low bits.
template <class Stored>
void Field(UnitCheck& check, const std::string& name, Stored ours, int64_t inferred = 0)
{
    const auto traced = check.Traced(name);
    if (traced && *traced != ours && static_cast<Stored>(*traced) == ours)
    {
        check.Field(name, *traced);
        check.CountException("H.264: a value wider than its field keeps its low bits");
    }
    else
        check.Field(name, ours, inferred);
}

} // namespace Ostrel::Test::H264

/// Compares the member of a record that bears the name of its syntax element.
#define H264_FIELD(record, name) Field(check, #name, (record).name)
