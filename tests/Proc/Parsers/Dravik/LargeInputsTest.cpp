// Roads that only tens of megabytes lead onto. These inputs are made on the spot, and not kept.

#include "Containers.h"

#include <fstream>

namespace Ostrel::Test {
namespace {

void Encode(const std::string& arguments, const std::string& output)
{
    const ProcessResult result = RunProcess({"sh", "-c", "ffmpeg -v error " + arguments + " \"$0\"", output});
    ASSERT_EQ(result.status, 0) << result.err;
}

// The analysis reads more than it can keep, so it has to get back by a seek or by opening again.
TEST(LargeInputs, LoseNoPacket)
{
    const std::string heavyLateVideo = "-itsoffset 1 -f lavfi -i testsrc2=s=1280x720:d=0.64 -f lavfi -i anoisesrc=d=2 "
                                       "-c:v rawvideo -pix_fmt uyvy422 -allow_raw_vfw 1 -c:a pcm_s16le";
    const TempFolder folder;
    for (const char* name : {"late.mkv", "late.mov", "late.nut"})
    {
        Encode(heavyLateVideo, folder / name);
        const auto plain = ReadPlainly(folder / name);
        for (const Access access : BOTH_WAYS)
        {
            const ParserPtr parser = Open(folder / name, access);
            EXPECT_GT(parser->GetFileSize(), 25'000'000);
            EXPECT_GT(Video(parser)->GetBitrate(), 0);
            EXPECT_EQ(FindLostPackets(*parser, plain), "") << name << ' ' << access;
        }
    }
}

// Beyond 20 MB without a jump, the timeline is found by sampling, also for sound that ends early.
TEST(LargeInputs, LongCellsOfAVobAreJoined)
{
    const TempFolder folder;
    const std::string cell =
        "-f lavfi -i color=s=128x96:d=50 -c:v mpeg2video -b:v 9M -minrate 9M -maxrate 9M -bufsize 1835k -f dvd";
    Encode(cell, folder / "cell.vob");
    Encode("-f lavfi -i sine=r=48000:d=22 " + cell, folder / "with-sound.vob");
    ASSERT_GT(std::filesystem::file_size(folder / "cell.vob"), 50'000'000u);
    std::ofstream(folder / "film.vob") << std::ifstream(folder / "with-sound.vob").rdbuf()
                                       << std::ifstream(folder / "cell.vob").rdbuf();

    const ParserPtr parser = Open(folder / "film.vob");
    EXPECT_NEAR(parser->GetDuration(), 100 * SECOND, 200 * MILLISECOND);
    parser->Seek(parser->GetMainStreamIndex(), 90 * SECOND);
    const auto rest = ReadToEnd(*parser, parser->GetMainStreamIndex());
    EXPECT_NEAR(rest.at(1)->GetPts(), 90 * SECOND, SECOND);
}

} // namespace
} // namespace Ostrel::Test
