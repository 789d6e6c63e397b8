/*
 * Runs the probe program as a separate process on authored discs and checks its exit status, its
 * standard output and error, and the preview pictures it writes. A preview is decoded back to raw
 * pixels, and the number spelled by its bars shows which picture was taken.
 */
#include "Pictures.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace Ostrel::Test {
namespace {

using Json = nlohmann::json;

int PictureInPNG(const std::string& path)
{
    // The first byte of each pixel is enough, as the bars are black or white. Only the top row is
    // read; output shorter than a row, as for a missing file, gives -1.
    const std::string rgb =
        RunProcess({ReferenceTool("ffmpeg"), "-nostdin", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"}).out;
    constexpr size_t WIDTH = 352;
    return rgb.size() >= 3 * WIDTH ? ReadBars(reinterpret_cast<const uint8_t*>(rgb.data()), WIDTH, 3) : -1;
}

TEST(ProbeDVD, PrintsARecordAndWritesAPreviewForEachTitle)
{
    const DiscCopy disc;
    // Title 2 can't be opened without this file, yet it keeps its place in the list with an error.
    // The total counts only titles 1 and 3: 20 s + 8.008 s.
    std::filesystem::remove(disc.File("VTS_02_0.IFO"));
    const TempFolder out;
    const auto run = RunProcess({ProbePath(), "dvd", disc.Path(), "--json", "--preview", out / "new", "--at", "25"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    const Json answer = Json::parse(run.out);
    EXPECT_EQ(answer["encrypted"], false);
    EXPECT_EQ(answer["duration"], 28'008'000);
    const Json& titles = answer["titles"];
    ASSERT_EQ(titles.size(), 3);

    EXPECT_EQ(titles[0]["path"], TitlePath(disc.Path(), 1));
    EXPECT_EQ(titles[0]["chapters"], 4);
    EXPECT_EQ(titles[0]["streams"][2]["type"], "bitmap-subtitle");
    EXPECT_EQ(titles[0]["preview"], out / "new/title-1.png");
    EXPECT_EQ(titles[0]["error"], nullptr);
    // A quarter of 500 pictures is 125; for title 3, a quarter of 240 is 60.
    EXPECT_EQ(PictureInPNG(out / "new/title-1.png"), 125);

    EXPECT_EQ(titles[1]["error"], "Can't open title");
    EXPECT_EQ(titles[1]["preview"], nullptr);
    EXPECT_EQ(PictureInPNG(out / "new/title-3.png"), 60);
}

TEST(ProbeDVD, SaysNothingOnStandardErrorUnlessItFails)
{
    const auto image = RunProcess({ProbePath(), "dvd", DiscImage()});
    EXPECT_THAT(image.out, testing::HasSubstr(TitlePath(DiscImage(), 3)));
    EXPECT_EQ(image.err, "");

    const auto title = RunProcess({ProbePath(), "describe", TitlePath(DiscFolder(), 1)});
    EXPECT_THAT(title.out, testing::HasSubstr("dvd_subtitle"));
    EXPECT_EQ(title.err, "");

    const auto noDisc = RunProcess({ProbePath(), "dvd", DiscFolder() + "/VIDEO_TS/VIDEO_TS.IFO", "--json"});
    EXPECT_EQ(noDisc.status, 1);
    EXPECT_EQ(Json::parse(noDisc.err)["code"], 37);
}

} // namespace
} // namespace Ostrel::Test
