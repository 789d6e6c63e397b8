// Streams from x264, judged by FFmpeg and by x264 itself.

#include "HandMade.h"
#include "Host/Conf/FormatCodec.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"
#include "support/Judges.h"
#include "trace/Units.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>

#include <fstream>

namespace Ostrel::Test {
namespace {

// Together the streams must cover the features tallied below; dropping one can leave a tally at 0.
const char* const STREAMS[] = {"baseline.264", "main-cavlc.264", "pyramid.264",       "pyramid.mp4",
                               "open-gop.264", "mbaff.264",      "intra-refresh.264", "hrd.264",
                               "vui.264",      "hdr10.264",      "gray.264",          "422.264",
                               "lossless.264", "own-matrix.264", "default-matrix.264"};

std::string Stream(const std::string& name)
{
    return Fixture("h264/" + name);
}

UnitSplitter::Units Split(const Bytes& annexB)
{
    return UnitSplitter(AV_CODEC_ID_H264).SplitPacket(annexB);
}

// Collects the parameter sets of a whole stream. A set that is repeated under the same id ends up
// under one key, so callers look up id 0.
H264_PS ReadParameterSets(const std::string& path)
{
    const Bytes stream = ReadFile(path);
    H264_PS store;
    for (const Nalu unit : Split(stream))
        store.AddNALU(unit);
    return store;
}

TEST(H264Streams, AreReadAsFFmpegReadsThemAndWrittenAgain)
{
    Report report;
    for (const char* name : STREAMS)
        CompareFile(Stream(name), report);

    EXPECT_TRUE(report.IsClean()) << report;
    EXPECT_EQ(report.files, std::size(STREAMS));
    EXPECT_EQ(report.refusedUnits, 0U);
    EXPECT_THAT(report.exceptions, testing::IsEmpty());
    // A report is also clean when a feature never occurs, so each tally has to be above zero. The
    // lookup gives 0 for a kind that was never counted, which makes a renamed tally fail as well.
    for (const char* kind :
         {"SPS written again", "CABAC slices written again", "slice headers alone written again",
          "recovery point messages", "mastering display messages", "content light level messages", "CAVLC slices",
          "slices of B pictures that others refer to", "slices with explicit weights",
          "slices after the first of their picture", "slices of frames with field macroblock pairs"})
        EXPECT_GT(report.tallies[std::string("H.264 ") + kind], 0U) << kind;
}

TEST(H264Streams, HaveTheSizeThatFFmpegReports)
{
    for (const char* name : {"baseline.264", "vui.264", "mbaff.264", "gray.264", "422.264", "lossless.264"})
    {
        // FFmpeg reports the size after cropping, so the cropped size is the one to compare.
        const PictureSize size = ReadParameterSets(Stream(name)).sps.at(0)->GetCroppedPictureSize();
        EXPECT_EQ(fmt::format("{},{}\n", size.width, size.height), ProbeStreams(Stream(name), "width,height")) << name;
    }
    // The coded size, before cropping: 6 x 4 macroblocks. A stream with field macroblock pairs
    // counts its height in map units of 32 rows, so 64 rows are two of them.
    EXPECT_EQ(ReadParameterSets(Stream("mbaff.264")).sps.at(0)->GetPictureSize(), (PictureSize{96, 64}));
}

TEST(H264Streams, DecodeToTheSameFramesUnderAChangedSPS)
{
    const Bytes original = ReadFile(Stream("pyramid.264"));
    H264_PS store = ReadParameterSets(Stream("pyramid.264"));
    // A copy, because the store must keep the old SPS: the slices of the original can be parsed
    // only with the field widths they were written with.
    H264_SPS changed = *store.sps.at(0);
    EXPECT_EQ(changed.GetColorSpace(), Conf::ColorSpace{});
    changed.vui.header.SetColorSpace(Conf::ColorSpace::FromCodePoints(9, 16, 9));
    changed.level_idc = 42;
    // pic_order_cnt_lsb grows by 3 bits in each slice, so the CABAC data has to be aligned anew
    // behind the longer header.
    changed.log2_max_pic_order_cnt_lsb_minus4 += 3; // shifts the rest of every slice header

    H26xBitstreamBuilder builder(true);
    // Each unit is finished in a builder of its own and then joined to the stream behind a start
    // code. Units other than SPS and slices are copied as they are.
    for (const Nalu unit : Split(original))
    {
        H26xBitstreamBuilder rewritten(true);
        if (GetH264NALUType(unit) == H264_NALU_SPS)
            changed.Append(rewritten);
        else if (const auto slice = H264Slice::Create(store, unit))
        {
            // Append lays out the header by the SPS that the slice points to. Without this swap
            // the slices would keep the old width and no longer fit the SPS in the stream.
            slice->sps = std::make_shared<H264_SPS>(changed);
            slice->Append(rewritten);
        }
        else
            rewritten.AppendNALU(unit);
        builder.AppendAnnexBStartCode();
        builder.AppendNALU(rewritten.GetBytes());
    }
    const TempFolder folder;
    const std::string path = folder / "changed.264";
    WriteFile(path, builder.GetBytes());

    // Code point 9 is BT.2020 for both primaries and matrix, and 16 is the SMPTE 2084 transfer.
    EXPECT_EQ(ProbeStreams(path, "level,color_space,color_transfer,color_primaries"), "42,bt2020nc,smpte2084,bt2020\n");
    EXPECT_EQ(ReadParameterSets(path).sps.at(0)->GetColorSpace(), Conf::ColorSpace::FromCodePoints(9, 16, 9));
    const auto frames = DecodeToChecksums(Stream("pyramid.264"));
    // The count makes sure that two empty decodes cannot pass as equal.
    EXPECT_EQ(frames.size(), 24U);
    EXPECT_EQ(DecodeToChecksums(path), frames);
}

// Told to use lists that equal the default ones, x264 writes the same PPS as when told to use the defaults.
TEST(H264Streams, DefaultScalingListsAreThoseOfX264)
{
    const auto pps = ReadParameterSets(Stream("default-matrix.264")).pps.at(0);
    const auto list = [](const auto& values) { return fmt::format("{}", fmt::join(values, ",")); };
    const TempFolder folder;
    // Lists 0 go to the intra options and lists 3 to those for P. The fixture's PPS carries no
    // lists, as checked below, so these values are the defaults that the decoder filled in.
    const ProcessResult result =
        RunProcess({"x264", "--frames", "1", "--cqm4i", list(pps->ScalingList4x4[0]), "--cqm4p",
                    list(pps->ScalingList4x4[3]), "--cqm8i", list(pps->ScalingList8x8[0]), "--cqm8p",
                    list(pps->ScalingList8x8[3]), "-o", folder / "ours.264", Stream("clip.y4m")});
    ASSERT_EQ(result.status, 0) << result.err;

    EXPECT_EQ(pps->pic_scaling_list_present_flag, 0);
    // x264 would write the lists if one entry differed from its own defaults, and the flag would
    // then be 1.
    EXPECT_EQ(ReadParameterSets(folder / "ours.264").pps.at(0)->pic_scaling_list_present_flag, 0);
}

TEST(H264Levels, HaveTheLimitsThatX264Enforces)
{
    std::string table;
    // Covers each value that level_idc can hold. The counter is an int because a uint8_t would
    // wrap to 0 after 255 and the loop would not end.
    for (int level = 0; level <= UINT8_MAX; ++level)
    {
        H264_SPS sps;
        sps.level_idc = level;
        // A frame size limit of 0 marks an unknown level. An extra level on our side adds a line
        // to the table and fails the comparison, just as a missing one does.
        if (sps.GetMaxFS() != 0)
            table += fmt::format("{} {} {} {} {}\n", level, sps.GetMaxFS(), sps.GetMaxDpbMbs(),
                                 H264_SPS::GetLevelLimits(level).MaxBR, sps.GetMaxMBPS());
    }
    const Bytes expected = ReadFile(Stream("levels.txt"));
    EXPECT_EQ(table, std::string(expected.begin(), expected.end()));

    using Video = Conf::IFormatCodecVideo;
    H264_SPS sps;
    sps.level_idc = 13;
    // Holds one line per profile in the order of the loop below, so the two must be changed
    // together. A missing line reads as empty and fails.
    std::ifstream bitrates(Stream("bitrates.txt"));
    for (const std::string& profile :
         {Video::TAG_X264_PROFILE_BASELINE, Video::TAG_X264_PROFILE_MAIN, Video::TAG_X264_PROFILE_HIGH,
          Video::TAG_X264_PROFILE_HIGH10, Video::TAG_X264_PROFILE_HIGH422, Video::TAG_X264_PROFILE_HIGH444})
    {
        std::string line;
        std::getline(bitrates, line);
        EXPECT_EQ(fmt::format("{} {}", profile, sps.GetMaxBR(profile)), line);
    }
    // x264 has no Extended profile, so this number is stated by hand. A name that is not one of
    // the tags gives 0, as the next line shows.
    EXPECT_EQ(sps.GetMaxBR(Video::TAG_X264_PROFILE_EXTENDED), 768);
    EXPECT_EQ(sps.GetMaxBR("High"), 0);
}

TEST(H264Levels, Level1bIsAFlagOnlyInTheOlderProfiles)
{
    H264_SPS sps = *ReadParameterSets(Stream("baseline.264")).sps.at(0);
    // Level 1b shares the value 11 with level 1.1, and constraint_set3_flag tells them apart in
    // the Baseline, Main and Extended profiles. In High the same flag does not mean 1b, so the
    // level stays 11.
    EXPECT_EQ(sps.level_idc, 11);
    EXPECT_EQ(sps.GetEffectiveLevel(), H264_LEVEL_1B);
    sps.profile_idc = H264_PROFILE_HIGH;
    EXPECT_EQ(sps.GetEffectiveLevel(), 11);
}

TEST(H264Levels, BoundTheFramesToReorder)
{
    struct Case
    {
        const char* name;
        void (*change)(H264_SPS&);
        uint32_t frames;
    };
    // The bound is the decoded picture buffer in macroblocks divided by the frame size, rounded
    // down. 120 x 68 = 8160 and 32768 / 8160 gives 4. With fields the map units count twice, so
    // 32768 / 16320 gives 2. At level 62 the quotient is far above 16 and is capped.
    const Case cases[] = {
        {"32768 / 8160 macroblocks", [](H264_SPS&) {}, 4},
        {"fields", [](H264_SPS& sps) { sps.frame_mbs_only_flag = 0; }, 2},
        {"never above 16", [](H264_SPS& sps) { sps.level_idc = 62; }, 16},
        {"no such level", [](H264_SPS& sps) { sps.level_idc = 14; }, 0},
        {"output in decoding order", [](H264_SPS& sps) { sps.pic_order_cnt_type = 2; }, 0},
        {"intra profile", [](H264_SPS& sps) { sps.constraint_set3_flag = 1; }, 0},
        {"stated in the VUI", [](H264_SPS& sps) { sps.vui_parameters_present_flag = 1; }, 3},
    };
    for (const auto& [name, change, frames] : cases)
    {
        // The VUI fields are filled in for all rows, but vui_parameters_present_flag is 0 here, so
        // their 3 counts only in the row that sets the flag.
        H264_SPS sps{.profile_idc = H264_PROFILE_HIGH,
                     .level_idc = 41,
                     .pic_width_in_mbs_minus1 = 119,
                     .pic_height_in_map_units_minus1 = 67,
                     .frame_mbs_only_flag = 1,
                     .vui = {.bitstream_restriction_flag = 1, .max_num_reorder_frames = 3}};
        change(sps);
        EXPECT_EQ(sps.GetMaxNumReorderFrames(), frames) << name;
    }
}

} // namespace
} // namespace Ostrel::Test
