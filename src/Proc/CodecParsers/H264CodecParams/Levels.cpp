/*
 * Derives bit rate and reordering limits for an SPS from its level. The level is first corrected
 * for level 1b, then looked up in a constant table, and the row is scaled by a profile factor to
 * get the bit rate. The reordering limit starts from the decoded picture buffer's capacity and is
 * lowered by what the SPS says about its stream. An unknown level or profile name yields zeros
 * rather than an exception.
 */
#include "Proc/CodecParsers/H264CodecParams/Levels.h"

#include "Host/Conf/FormatCodec.h"
#include "Proc/CodecParsers/H264CodecParams/SPS.h"

#include <algorithm>

namespace Ostrel::Proc::CodecParsers {
namespace {

struct Level
{
    uint8_t number;
    H264LevelLimits limits;
};

// ITU-T H.264 Table A-1.
constexpr Level LEVELS[] = {
    {10, {1'485, 99, 396, 64}},
    {H264_LEVEL_1B, {1'485, 99, 396, 128}},
    {11, {3'000, 396, 900, 192}},
    {12, {6'000, 396, 2'376, 384}},
    {13, {11'880, 396, 2'376, 768}},
    {20, {11'880, 396, 2'376, 2'000}},
    {21, {19'800, 792, 4'752, 4'000}},
    {22, {20'250, 1'620, 8'100, 4'000}},
    {30, {40'500, 1'620, 8'100, 10'000}},
    {31, {108'000, 3'600, 18'000, 14'000}},
    {32, {216'000, 5'120, 20'480, 20'000}},
    {40, {245'760, 8'192, 32'768, 20'000}},
    {41, {245'760, 8'192, 32'768, 50'000}},
    {42, {522'240, 8'704, 34'816, 50'000}},
    {50, {589'824, 22'080, 110'400, 135'000}},
    {51, {983'040, 36'864, 184'320, 240'000}},
    {52, {2'073'600, 36'864, 184'320, 240'000}},
    {60, {4'177'920, 139'264, 696'320, 240'000}},
    {61, {8'355'840, 139'264, 696'320, 480'000}},
    {62, {16'711'680, 139'264, 696'320, 800'000}},
};

// Table A-2; 0 for an unknown name.
uint32_t GetCpbBrVclFactor(const std::string& profile)
{
    using Video = Conf::IFormatCodecVideo;
    if (profile == Video::TAG_X264_PROFILE_BASELINE || profile == Video::TAG_X264_PROFILE_MAIN ||
        profile == Video::TAG_X264_PROFILE_EXTENDED)
        return 1000;
    if (profile == Video::TAG_X264_PROFILE_HIGH)
        return 1250;
    if (profile == Video::TAG_X264_PROFILE_HIGH10)
        return 3000;
    if (profile == Video::TAG_X264_PROFILE_HIGH422 || profile == Video::TAG_X264_PROFILE_HIGH444)
        return 4000;
    return 0;
}

// In these profiles constraint_set3_flag says that every picture is intra, E.2.1.
bool HasIntraVariant(uint8_t profile_idc)
{
    // Baseline and Main are left out because GetEffectiveLevel reads the same flag as a sign of
    // level 1b there.
    switch (profile_idc)
    {
    case H264_PROFILE_CAVLC_444_INTRA:
    case H264_PROFILE_SCALABLE_HIGH:
    case H264_PROFILE_HIGH:
    case H264_PROFILE_HIGH_10:
    case H264_PROFILE_HIGH_422:
    case H264_PROFILE_HIGH_444_PREDICTIVE:
        return true;
    default:
        return false;
    }
}

} // namespace

uint8_t H264_SPS::GetEffectiveLevel() const
{
    // With level_idc 11 the flag selects the row of level 1b, whose MaxBR is 128 instead of 192.
    const bool flagMeans1b = profile_idc == H264_PROFILE_BASELINE || profile_idc == H264_PROFILE_MAIN;
    return flagMeans1b && level_idc == 11 && constraint_set3_flag ? H264_LEVEL_1B : level_idc;
}

H264LevelLimits H264_SPS::GetLevelLimits(uint8_t level)
{
    const Level* row = std::ranges::find(LEVELS, level, &Level::number);
    return row != std::end(LEVELS) ? row->limits : H264LevelLimits{};
}

int32_t H264_SPS::GetMaxBR(const std::string& profile) const
{
    const uint64_t maxBR = GetLevelLimits(GetEffectiveLevel()).MaxBR;
    // The division turns bits into kilobits per second: level 4.1 in High gives 50'000 * 1250 /
    // 1000 = 62'500.
    return static_cast<int32_t>(maxBR * GetCpbBrVclFactor(profile) / 1000);
}

uint32_t H264_SPS::GetMaxNumReorderFrames() const
{
    if (pic_order_cnt_type == 2) // output order is decoding order
        return 0;

    // Without frame_mbs_only_flag a map unit stands for two macroblocks of the frame. So 4'080 map
    // units make 8'160 macroblocks, and a buffer of 32'768 holds 4 such frames.
    const uint64_t frameSizeInMbs = GetPicSizeInMapUnits() * (frame_mbs_only_flag ? 1 : 2);
    const uint32_t maxDpbFrames = std::min<uint64_t>(GetMaxDpbMbs() / frameSizeInMbs, H264_MAX_DPB_FRAMES);
    // The stream's own figure takes precedence over the intra rule below, but can't exceed what
    // the buffer holds.
    if (vui_parameters_present_flag && vui.bitstream_restriction_flag)
        return std::min<uint32_t>(maxDpbFrames, vui.max_num_reorder_frames);
    // Intra pictures need no reordering. Otherwise nothing narrows the limit, so the full buffer
    // is assumed.
    return constraint_set3_flag && HasIntraVariant(profile_idc) ? 0 : maxDpbFrames;
}

} // namespace Ostrel::Proc::CodecParsers
