#pragma once

// Building blocks for HEVC units that no encoder at hand produces, in the words of MakeNalu.

#include "Proc/CodecParsers/BitsReader.h"
#include "Proc/CodecParsers/HEVCCodecParams.h"
#include "support/Syntax.h"
#include "trace/Comparison.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace Ostrel::Test::HEVC {

using namespace Proc::CodecParsers;
using Units = std::vector<Bytes>;

/// The 88 bits of a profile that is compatible with itself; `constraints` follow the four source flags.
inline std::string Profile(int idc, const std::string& constraints = "u44=0")
{
    return fmt::format(" 00 0 u5={} u32={} 1001 {} ", idc, 1U << (31 - idc), constraints);
}

inline const std::string LEVEL = " u8=120 ";

/// A VPS for three sub-layers, in pieces that a case may replace.
struct VPSSyntax
{
    std::string head = "u4=0 11 u6=0 u3=2 0 u16=65535";
    std::string profiles = Profile(1) + LEVEL + "u16=0";
    std::string ordering = "0 ue=6 ue=2 ue=5";
    std::string layerSets = "u6=0 ue=0";
    std::string timing = "0";
    std::string extension = "0";

    Bytes Make() const
    {
        return MakeNalu("40 01",
                        fmt::format("{} {} {} {} {} {}", head, profiles, ordering, layerSets, timing, extension));
    }
};

/// An SPS of 1920 x 1080 in 510 coding tree blocks, with 12-bit order counts and no optional syntax.
struct SPSSyntax
{
    std::string header = "42 01";
    std::string head = "u4=0 u3=0 1" + Profile(1) + LEVEL + "ue=0"; ///< up to the id
    std::string format = "ue=1 ue=1920 ue=1080 0 ue=0 ue=0";
    std::string ordering = "ue=8 1 ue=15 ue=2 ue=0"; ///< from log2_max_pic_order_cnt_lsb_minus4
    std::string blocks = "ue=0 ue=3 ue=0 ue=3 ue=1 ue=2";
    std::string tools = "0 0 0 0"; ///< scaling lists, AMP, SAO, PCM
    std::string shortTerm = "ue=0";
    std::string longTerm = "0 0 0"; ///< with the temporal prediction and smoothing flags
    std::string vui = "0";
    std::string extensions = "0";

    Bytes Make() const
    {
        return MakeNalu(header, fmt::format("{} {} {} {} {} {} {} {} {}", head, format, ordering, blocks, tools,
                                            shortTerm, longTerm, vui, extensions));
    }
};

/// A PPS with one reference in each list and no optional syntax.
struct PPSSyntax
{
    std::string head = "ue=0 ue=0 0 0 u3=0 0 0"; ///< up to cabac_init_present_flag
    std::string references = "ue=0 ue=0";
    std::string quantisation = "se=0 0 0 0 se=0 se=0 0 0 0 0"; ///< up to transquant_bypass_enabled_flag
    std::string tiles = "0 0";
    std::string filters = "1 0";
    std::string lists = "0 0 ue=0 0"; ///< from the scaling lists to the slice header extension
    std::string extensions = "0";

    Bytes Make() const
    {
        return MakeNalu("44 01", fmt::format("{} {} {} {} {} {} {}", head, references, quantisation, tiles, filters,
                                             lists, extensions));
    }
};

/// scaling_list_data() with two lists of its own, one copied list and defaults for the rest.
inline const std::string SCALING_LISTS =
    " 1" + Repeat("se=127 se=-128", 8) + Repeat("0 ue=0", 17) + "1 se=247" + Repeat("se=1", 64) + "0 ue=1 ";

/// hrd_parameters() for one sub-layer, with both kinds of HRD, sub-pictures and two buffers.
inline const std::string FULL_HRD = " 1 1 1 u8=98 u5=7 1 u5=9 u4=2 u4=3 u4=4 u5=23 u5=15 u5=5 0 1 ue=2047 ue=1"
                                    " ue=10 ue=11 ue=12 ue=13 0 ue=20 ue=21 ue=22 ue=23 1"
                                    " ue=30 ue=31 ue=32 ue=33 1 ue=40 ue=41 ue=42 ue=43 0 ";

/// The sets {-1, -3, 2}, then by prediction {-1, -2, 1} and {-1, 1, 2}. Of the last, 1 is not in use.
inline const std::string THREE_SETS = "ue=3  ue=2 ue=1 ue=0 1 ue=1 1 ue=1 1  1 1 ue=0 1 00 1 1  1 0 ue=0 1 1 1 01";

/// 4:4:4 with 12 bits, under the screen content profile.
inline const SPSSyntax SCREEN_SPS = {
    .head = "u4=0 u3=0 1" + Profile(9, "101010101 1 u33=0 1") + LEVEL + "ue=0",
    .format = "ue=3 0 ue=1920 ue=1080 0 ue=4 ue=4",
    .extensions = "1 1001 u4=0 110100101 1 1 ue=31 ue=32 1 ue=1 u12=1 u12=4095 u12=3 u12=4 u12=5 u12=6 u2=2 1"};

inline HEVC_PS MakeStore(const Units& units)
{
    HEVC_PS store;
    for (const Bytes& unit : units)
        store.AddNALU(unit);
    return store;
}

inline Units ParameterSets(const SPSSyntax& sps = {}, const PPSSyntax& pps = {})
{
    return {VPSSyntax{}.Make(), sps.Make(), pps.Make()};
}

inline std::string Refusal(const Units& units)
{
    return RaisedMessage<BitstreamException>([&] { MakeStore(units); });
}

/// FFmpeg reads the units as we do and we write each SPS again, but for the given number of named exceptions.
inline testing::AssertionResult AgreesWithFFmpeg(const Units& units, size_t exceptions = 0)
{
    const Report report = CompareUnits(AV_CODEC_ID_HEVC, units);
    if (report.IsClean() && report.units == units.size() && report.exceptions.size() == exceptions)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(report);
}

/// With any one bit of that unit flipped, we still agree with FFmpeg on what it accepts, or a named
/// exception says why not.
inline testing::AssertionResult AgreesWhenDamaged(Units units, size_t damagedUnit)
{
    Bytes& unit = units.at(damagedUnit);
    for (size_t bit = 0; bit < (unit.size() - 1) * 8; ++bit)
    {
        unit[bit / 8] ^= 0x80 >> bit % 8;
        for (const std::string& text : CompareUnits(AV_CODEC_ID_HEVC, units).disagreements)
            if (text.find("FFmpeg refuses it") == std::string::npos)
                return testing::AssertionFailure() << "bit " << bit << ", " << text;
        unit[bit / 8] ^= 0x80 >> bit % 8;
    }
    return testing::AssertionSuccess();
}

} // namespace Ostrel::Test::HEVC
