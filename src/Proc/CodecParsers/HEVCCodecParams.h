#pragma once

// The headers of ITU-T H.265 as plain records whose fields bear the names of the standard's syntax
// elements. An element that the stream leaves out is 0 unless its field says otherwise. An Exp-Golomb
// value is cut to the width of its field, and its range is checked after that. Every failure is a
// BitstreamException, after which the record or the builder is only good for discarding.

#include "Proc/CodecParsers/HEVCCodecParams/NALUnit.h"
#include "Proc/CodecParsers/HEVCCodecParams/PPS.h"
#include "Proc/CodecParsers/HEVCCodecParams/ParameterSets.h"
#include "Proc/CodecParsers/HEVCCodecParams/SPS.h"
#include "Proc/CodecParsers/HEVCCodecParams/SliceHeader.h"
#include "Proc/CodecParsers/HEVCCodecParams/VPS.h"
