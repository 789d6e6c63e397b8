#pragma once

// Building blocks for H.264 units that no encoder at hand produces, in the words of MakeNalu.

#include "Proc/CodecParsers/BitsReader.h"
#include "Proc/CodecParsers/H264CodecParams.h"
#include "support/Syntax.h"
#include "trace/Comparison.h"

#include <gtest/gtest.h>

namespace Ostrel::Test {

using namespace Proc::CodecParsers;

inline const std::string BASELINE = "u8=66 110000 00 u8=30 ue=0 ";
inline const std::string HIGH = "u8=100 000000 00 u8=30 ue=0 ";
inline const std::string HIGH_444 = "u8=244 000000 00 u8=30 ue=0 ue=3 ";

/// An SPS of 11 x 9 map units with four reference frames, in pieces that a case may replace.
struct SPSSyntax
{
    std::string profile = HIGH + "ue=1 ue=0 ue=0 0 0"; ///< up to the scaling matrix
    std::string order = "ue=0 ue=2";                   ///< from log2_max_frame_num_minus4
    std::string frames = "ue=4 0 ue=10 ue=8 1 1 0";    ///< from max_num_ref_frames to the cropping
    std::string vui = "0";

    Bytes Make() const { return MakeNalu("67", profile + ' ' + order + ' ' + frames + ' ' + vui); }
};

/// A CABAC PPS with one reference in each list and no optional syntax.
struct PPSSyntax
{
    std::string head = "ue=0 ue=0 1 0"; ///< the ids, entropy_coding_mode_flag, the bottom field's order
    std::string groups = "ue=0";
    std::string prediction = "ue=0 ue=0 0 00"; ///< the reference counts and the weighting
    std::string tail = "se=0 se=0 se=0 0 0 0"; ///< from pic_init_qp_minus26

    Bytes Make() const { return MakeNalu("68", head + ' ' + groups + ' ' + prediction + ' ' + tail); }
};

inline H264_PS MakeStore(const SPSSyntax& sps = {}, const PPSSyntax& pps = {})
{
    H264_PS store;
    store.AddNALU(sps.Make());
    store.AddNALU(pps.Make());
    return store;
}

/// FFmpeg reads the units as we do and we write them again, but for the given number of named exceptions.
inline testing::AssertionResult AgreesWithFFmpeg(const std::vector<Bytes>& units, size_t exceptions = 0)
{
    const Report report = CompareUnits(AV_CODEC_ID_H264, units);
    if (report.IsClean() && report.units == units.size() && report.exceptions.size() == exceptions)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(report);
}

} // namespace Ostrel::Test
