// Streams from x265, judged by FFmpeg.

#include "HandMade.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"
#include "support/Judges.h"
#include "trace/Units.h"

namespace Ostrel::Test::HEVC {
namespace {

// The pyramid stream comes both bare and in MP4, so that units behind start codes and units behind
// length fields are both read.
const char* const STREAMS[] = {"pyramid.265",  "pyramid.mp4", "open-gop.265",      "leading.265", "temporal-layers.265",
                               "fields.265",   "vui.265",     "hdr10.265",         "still.265",   "422.265",
                               "lossless.265", "gray.265",    "scaling-lists.265", "changing.265"};

std::string Stream(const std::string& name)
{
    return Fixture("hevc/" + name);
}

// Takes the whole file as one packet and feeds its units to a store. The SPS is returned by value
// because the store ends with the function; a stream without an SPS of id 0 makes at() throw.
HEVC_SPS ReadSPS(const std::string& path)
{
    const Bytes stream = ReadFile(path);
    HEVC_PS store;
    for (const Nalu unit : UnitSplitter(AV_CODEC_ID_HEVC).SplitPacket(stream))
        store.AddNALU(unit);
    return *store.sps.at(0);
}

TEST(HEVCStreams, AreReadAsFFmpegReadsThemAndWrittenAgain)
{
    Report report;
    for (const char* name : STREAMS)
        CompareFile(Stream(name), report);

    EXPECT_TRUE(report.IsClean()) << report;
    EXPECT_EQ(report.files, std::size(STREAMS));
    EXPECT_EQ(report.refusedUnits, 0U);
    EXPECT_THAT(report.exceptions, testing::IsEmpty());
    // Guards against a comparison that passes because nothing was compared: each of these kinds
    // must have occurred at least once in the streams.
    for (const char* kind : {"HEVC VPS", "HEVC SPS written again", "HEVC PPS", "HEVC slice segment headers",
                             "HEVC slices of B pictures that others refer to", "HEVC slices with weights",
                             "HEVC slice segments after the first of their picture", "HEVC slice segments of fields"})
        EXPECT_GT(report.tallies[kind], 0U) << kind;
}

// The expected text is built in the form in which ffprobe prints a row, with commas and a closing
// line feed. The cropped size must match the shown width and height, the uncropped one the coded
// size, and the reorder count FFmpeg's has_b_frames.
TEST(HEVCStreams, HaveTheSizeAndDelayThatFFmpegReports)
{
    for (const char* name : {"pyramid.265", "vui.265", "422.265", "lossless.265", "gray.265", "still.265"})
    {
        const HEVC_SPS sps = ReadSPS(Stream(name));
        const PictureSize cropped = sps.GetCroppedPictureSize();
        const PictureSize coded = sps.GetPictureSize();
        EXPECT_EQ(fmt::format("{},{},{},{},{}\n", cropped.width, cropped.height, coded.width, coded.height,
                              sps.GetMaxNumReorderPics()),
                  ProbeStreams(Stream(name), "width,height,coded_width,coded_height,has_b_frames"))
            << name;
    }
}

// Replaces each SPS of a stream by one with another colour description and level, and copies the
// other units unchanged. Neither field takes part in reconstructing samples, so the decoded frames
// must stay the same, while a mistake in any other rewritten SPS field would be likely to change
// them or break decoding.
TEST(HEVCStreams, DecodeToTheSameFramesUnderAChangedSPS)
{
    // The code points are primaries, transfer and matrix, in that order; ffprobe names them below
    // as bt2020, smpte2084 and bt2020nc.
    const auto hdr = Conf::ColorSpace::FromCodePoints(9, 16, 9);
    HEVC_SPS changed = ReadSPS(Stream("open-gop.265"));
    // The source must start without a colour description, or finding one afterwards would prove
    // nothing.
    EXPECT_EQ(changed.GetColorSpace(), Conf::ColorSpace{});
    changed.vui.header.SetColorSpace(hdr);
    // The level is stored as thirty times its number: 4.1 gives 123.
    changed.profile_tier_level.general_level_idc = 123;

    const Bytes original = ReadFile(Stream("open-gop.265"));
    H26xBitstreamBuilder builder(true);
    for (const Nalu unit : UnitSplitter(AV_CODEC_ID_HEVC).SplitPacket(original))
    {
        builder.AppendAnnexBStartCode();
        if (GetHEVCNALUType(unit) == HEVC_NALU_SPS)
            changed.Append(builder);
        else
            builder.AppendNALU(unit);
    }
    const TempFolder folder;
    const std::string path = folder / "changed.265";
    WriteFile(path, builder.GetBytes());

    EXPECT_EQ(ProbeStreams(path, "level,color_space,color_transfer,color_primaries"),
              "123,bt2020nc,smpte2084,bt2020\n");
    EXPECT_EQ(ReadSPS(path).GetColorSpace(), hdr);
    const auto frames = DecodeToChecksums(Stream("open-gop.265"));
    // Keeps the comparison below from passing on two empty lists.
    EXPECT_EQ(frames.size(), 16U);
    EXPECT_EQ(DecodeToChecksums(path), frames);
}

} // namespace
} // namespace Ostrel::Test::HEVC
