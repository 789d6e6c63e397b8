#pragma once

// The headers of ITU-T H.264 as plain records whose fields bear the names of the standard's syntax
// elements. Every failure is a BitstreamException, after which the record or the builder is only good
// for discarding.

#include "Proc/CodecParsers/H264CodecParams/NALUnit.h"
#include "Proc/CodecParsers/H264CodecParams/PPS.h"
#include "Proc/CodecParsers/H264CodecParams/ParameterSets.h"
#include "Proc/CodecParsers/H264CodecParams/SEI.h"
#include "Proc/CodecParsers/H264CodecParams/SPS.h"
#include "Proc/CodecParsers/H264CodecParams/Slice.h"
