/*
 * Tests the DVD reader on a sample disc, read as a folder and as an image, for durations,
 * chapters, preview pictures, error records and scrambling. Most extraction tests go through
 * Extract, which turns each record into a line of text, so that one comparison covers the order,
 * picture, error and last mark of all records. Tests that need a damaged or altered disc work on a
 * DiscCopy.
 */
#include "Pictures.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <sstream>

namespace Ostrel::Test {
namespace {

using Proc::TitleInfo;
using testing::ElementsAre;

// Gives "1: picture 250", "3: no picture" or "2: Can't open title", with ", last" added to the
// record that ends the request. A missing picture is not an error, and so has a text of its own.
std::string Summary(const TitleInfo& info)
{
    std::string text = std::to_string(info.title) + ": ";
    if (info.error)
        text += RaisedMessage([&] { boost::rethrow_exception(info.error); });
    else
        text += info.frame ? "picture " + std::to_string(PictureNumber(*info.frame)) : "no picture";
    return text + (info.last ? ", last" : "");
}

std::vector<std::string> Extract(Proc::IDVDReader& reader, const std::vector<uint32_t>& titles, int percent,
                                 int64_t maxPosition = AV_NOPTS_VALUE)
{
    std::vector<std::string> summaries;
    EXPECT_TRUE(reader.ExtractTitleInfo(titles, percent, maxPosition, [&](const TitleInfo& info) {
        EXPECT_EQ(info.path, reader.GetTitlePath(info.title));
        // A record has either a format or an error, never both and never neither.
        EXPECT_EQ(info.format == nullptr, static_cast<bool>(info.error));
        summaries.push_back(Summary(info));
    }));
    return summaries;
}

TEST(DVDReader, AgreesWithLsdvd)
{
    // The folder above VIDEO_TS, VIDEO_TS itself with a slash at the end, and the image must all
    // lead to the same disc.
    for (const std::string& disc : {DiscFolder(), DiscFolder() + "/VIDEO_TS/", DiscImage()})
    {
        const auto reader = OpenReader(disc);
        std::istringstream lines(RunProcess({"lsdvd", disc}).out);
        int count = 0;
        int64_t total = 0;
        for (std::string line; std::getline(lines, line);)
        {
            int title = 0;
            int chapters = 0;
            double seconds = 0;
            // Skips lines that don't describe a title. The pattern takes lengths below a minute
            // only: a longer title would be skipped too, and the title count below would then
            // disagree.
            if (std::sscanf(line.c_str(), "Title: %d, Length: 00:00:%lf Chapters: %d", &title, &seconds, &chapters) < 3)
                continue;

            // lsdvd shows NTSC time code, whose seconds last 1.001 s.
            EXPECT_NEAR(reader->GetTitleDuration(title), seconds * (title == 3 ? 1.001e6 : 1e6), 1) << line;
            EXPECT_EQ(reader->GetChapterCount(title), chapters) << line;
            total += reader->GetTitleDuration(title);
            ++count;
        }
        EXPECT_EQ(reader->GetTitleCount(), count);
        EXPECT_EQ(reader->GetDiskDuration(), total);
        EXPECT_FALSE(reader->IsEncrypted());
        EXPECT_EQ(reader->GetTitlePath(3).utf8string(), TitlePath(disc, 3));
        // Titles count from 1. An unknown title has an unset duration and no chapters, and raises
        // no error.
        EXPECT_EQ(reader->GetTitleDuration(0), AV_NOPTS_VALUE);
        EXPECT_EQ(reader->GetChapterCount(UINT32_MAX), 0);
    }
}

TEST(DVDReader, BelievesAChainsOwnDurationWhereItsCellsBearItOut)
{
    // Title 1 has cells of 20 s in all. Its chain begins with its program and cell counts and its time code.
    const Bytes chainHead = Hex("00 00 04 04 00 00 20 40");
    // The time code is hours, minutes, seconds and frames in BCD, with the frame rate in the top
    // two bits of the last byte. So 41 is frame 1 at 25 per second, and 20 s become 20.04 s, near
    // enough to the cells to be believed. A whole hour is not, and the 20 s of the cells stand.
    for (const auto& [timeCode, duration] : {std::pair{"00 00 20 41", 20'040'000}, {"01 00 00 40", 20'000'000}})
    {
        const DiscCopy disc;
        Bytes file = ReadFile(disc.File("VTS_01_0.IFO"));
        const auto chain = std::ranges::search(file, chainHead);
        ASSERT_FALSE(chain.empty());
        // The time code follows two zero bytes and the two counts.
        std::ranges::copy(Hex(timeCode), chain.begin() + 4);
        WriteFile(disc.File("VTS_01_0.IFO"), file);
        EXPECT_EQ(OpenReader(disc.Path())->GetTitleDuration(1), duration) << timeCode;
    }
}

TEST(DVDReader, TakesThePreviewWhereItIsAskedFor)
{
    const auto reader = OpenReader(DiscImage());
    // Title 1 has 500 pictures in 20 s, so 50 % is picture 250.
    EXPECT_THAT(Extract(*reader, {1, 2, 3}, 50),
                ElementsAre("1: picture 250", "2: picture 300", "3: picture 120, last"));
    // A title asked for twice gives two records, and the last mark goes by the place in the
    // request, not by the title.
    EXPECT_THAT(Extract(*reader, {3, 3}, 0), ElementsAre("3: picture 0", "3: picture 0, last"));
    // The maximum position is in microseconds and beats the percentage: 4 s at 25 pictures a
    // second is picture 100, not 250.
    EXPECT_THAT(Extract(*reader, {1}, 50, 4'000'000), ElementsAre("1: picture 100, last"));
    // Beyond the end, the final picture is taken.
    EXPECT_THAT(Extract(*reader, {1}, 150), ElementsAre("1: picture 499, last"));
    EXPECT_THAT(Extract(*reader, {}, 50), ElementsAre());
}

TEST(DVDReader, RecordsOutliveTheReader)
{
    TitleInfo kept;
    // The reader is a temporary and is gone after this statement, so the copied record has to keep
    // its picture and streams alive by itself.
    OpenReader(DiscFolder())->ExtractTitleInfo({1}, 10, AV_NOPTS_VALUE, [&](const TitleInfo& info) { kept = info; });
    EXPECT_EQ(Summary(kept), "1: picture 50, last");
    EXPECT_EQ(kept.duration, 20'000'000);
    ASSERT_EQ(kept.streams.size(), 5);
    EXPECT_EQ(kept.streams[4]->GetLanguage(), "de");
}

TEST(DVDReader, ABadTitleGivesAnErrorRecordAndTheOthersGoOn)
{
    const DiscCopy disc;
    std::filesystem::remove(disc.File("VTS_02_1.VOB"));
    disc.EditSectors("VTS_03_1.VOB", [](std::span<uint8_t> sector) {
        // The pack header takes 14 bytes and the start code prefix three more, which puts the
        // stream id at byte 17. Title 3 still opens, but has no video left to decode.
        if (sector[17] == 0xE0)
            sector[17] = 0xBE; // video becomes padding
    });
    EXPECT_THAT(Extract(*OpenReader(disc.Path()), {0, 2, 1, 3, 4}, 10),
                ElementsAre("0: Invalid title number", "2: Can't open title", "1: picture 50", "3: no picture",
                            "4: Invalid title number, last"));
}

TEST(DVDReader, ACallbackThatThrowsIsCalledAgainWithItsError)
{
    const auto reader = OpenReader(DiscFolder());
    std::vector<std::string> summaries;
    const auto refuse = [&](const TitleInfo& info) {
        summaries.push_back(Summary(info));
        // The error record of title 3 is accepted, so extraction goes on. That of title 1 is
        // refused as well, which ends the call with this exception before title 2 has its turn.
        if (!info.error || info.title == 1)
            Raise<Exception>("Refused");
    };
    EXPECT_EQ(RaisedMessage([&] { reader->ExtractTitleInfo({3, 1, 2}, 0, AV_NOPTS_VALUE, refuse); }), "Refused");
    EXPECT_THAT(summaries, ElementsAre("3: picture 0", "3: Refused", "1: picture 0", "1: Refused"));

    EXPECT_EQ(RaisedMessage<Proc::DVDReaderException>([&] { reader->ExtractTitleInfo({1}, 0, 0, nullptr); }),
              "Callback is required opened");
}

TEST(DVDReader, ScramblingBitsMarkTheDiscAsProtected)
{
    const DiscCopy disc;
    disc.Scramble("VTS_02_1.VOB");
    // One scrambled title is enough to mark the whole disc.
    EXPECT_TRUE(OpenReader(disc.Path())->IsEncrypted());
    EXPECT_EQ(Open(TitlePath(disc.Path(), 2))->GetFormatFile()->GetEncryption(),
              Conf::IFormatFile::ENCRYPTION_DVD_CSS_PROTECTION);
}

} // namespace
} // namespace Ostrel::Test
