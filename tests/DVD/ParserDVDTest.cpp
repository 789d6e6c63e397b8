/*
 * Opens titles of the test disc, as a folder, an image or a damaged copy, and checks what the
 * parser reports and delivers: the stream list, packet and picture times, seeks and failures.
 * Expected values come from the authored titles, from ffprobe, or from the pictures themselves,
 * which carry their own number, so a wrong time shows even where the packets look consistent.
 * Damage is done to a private copy of the disc before the parser opens it, since opening already
 * reads the disc's tables and probes its streams.
 */
#include "Proc/Parsers/Dravik/ParserDVD.h"
#include "Pictures.h"
#include "Proc/Parsers/Dravik/AVFormatContextInputDVD.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <filesystem>

namespace Ostrel::Test {
namespace {

using testing::ElementsAre;

constexpr int64_t SECOND = 1'000'000;

// A packet may come without a pts, and its dts then has to serve.
int64_t TimeOf(const DataPacketPtr& packet)
{
    return packet->GetPts() != AV_NOPTS_VALUE ? packet->GetPts() : packet->GetDts();
}

// Looks a stream up by its id on the disc, such as 0x1E0 for the video, because the index depends
// on the order in which the parser lists the streams. Without a match it returns the stream count,
// which is no valid index.
uint32_t FindStream(Proc::IParser& parser, int id)
{
    uint32_t stream = 0;
    while (stream < parser.GetStreamCount() && parser.GetFormatCodec(stream)->GetStreamID() != id)
        ++stream;
    return stream;
}

// Gives one line per stream: the id in hexadecimal, codec and language, then channels and sample
// rate for audio, then the flags. A video stream has no language, which leaves two spaces in a row
// in "1e0 mpeg2video  main default".
std::vector<std::string> DescribeStreams(Proc::IParser& parser)
{
    std::vector<std::string> lines;
    for (uint32_t stream = 0; stream < parser.GetStreamCount(); ++stream)
    {
        const auto codec = parser.GetFormatCodec(stream);
        std::string line = fmt::format("{:x} {} {}", codec->GetStreamID(), codec->GetCodecID(), codec->GetLanguage());
        if (const auto* audio = dynamic_cast<const Conf::IFormatCodecAudio*>(codec.get()))
            line += fmt::format(" {}x{}", audio->GetChannels(), audio->GetSampleRate());
        lines.push_back(line + (codec->GetMainStreamFlag() ? " main" : "") +
                        (codec->GetDefaultStreamFlag() ? " default" : ""));
    }
    return lines;
}

// The message and the code of the failure to open the path.
std::string Failure(const std::string& path)
{
    // Success is returned as a text too, so that a path that opens against expectation shows up as
    // a plain mismatch. An exception of another type is not caught and fails the test.
    try
    {
        Open(path);
        return "opened";
    }
    catch (const Proc::ParserException& exception)
    {
        // The code is optional: without one the pointer is null and the message stands alone, as
        // with "Incorrect format of path"; with one the result reads like "Can't open DVD 37".
        const auto* code = boost::get_error_info<Proc::TagTranscodingErrorCode>(exception);
        return GetDescription(exception) + (code ? ' ' + std::to_string(*code) : "");
    }
}

TEST(ParserDVD, DescribesTheStreamsThatTheDiscLists)
{
    // Navigation packs whose pack header is damaged must not reach the demuxer either.
    const DiscCopy damaged;
    // Byte 3 is the last of the pack start code 00 00 01 BA. The pack is recognised before the
    // byte is cleared, and the rest of the sector stays as it was.
    damaged.EditSectors("VTS_01_1.VOB", [](std::span<uint8_t> sector) {
        if (IsNavigationPack(sector))
            sector[3] = 0;
    });
    for (const std::string& disc : {DiscFolder(), damaged.Path()})
    {
        // The default stream of each kind comes first, and the further audio and subtitle tracks
        // follow.
        EXPECT_THAT(DescribeStreams(*Open(TitlePath(disc, 1))),
                    ElementsAre("1e0 mpeg2video  main default", "80 ac3 en 1x48000 main default",
                                "20 dvd_subtitle en main default", "81 ac3 fr 2x48000", "22 dvd_subtitle de"))
            << disc;
    }

    const ParserPtr parser = Open(TitlePath(DiscFolder(), 1));
    EXPECT_EQ(parser->GetDuration(), 20 * SECOND);
    EXPECT_EQ(parser->GetFileSize(), std::filesystem::file_size(DiscFolder() + "/VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_EQ(parser->GetSourceProperty().GetString(), TitlePath(DiscFolder(), 1));
    EXPECT_EQ(parser->GetFormatFile()->GetEncryption(), "");

    EXPECT_THAT(DescribeStreams(*Open(TitlePath(DiscImage(), 2))),
                testing::Contains("1c0 mp2 it 1x48000 main default"));
    EXPECT_THAT(DescribeStreams(*Open(TitlePath(DiscImage(), 3))),
                testing::Contains("a0 pcm_dvd ja 1x48000 main default"));

    // A folder that is opened through its VIDEO_TS is still called "disc" and not VIDEO_TS, while
    // the image gives a name of its own.
    EXPECT_EQ(Open(TitlePath(DiscFolder() + "/VIDEO_TS", 3))->GetFormatFile()->GetTitle(), "disc");
    EXPECT_EQ(Open(TitlePath(DiscImage(), 3))->GetFormatFile()->GetTitle(), "HOLIDAYS");
}

TEST(ParserDVD, DeliversEveryPictureAtItsTime)
{
    for (const AuthoredTitle& title : AUTHORED_TITLES)
    {
        const auto decoder = CreateDecoder(Open(TitlePath(DiscImage(), title.number)));
        int count = 0;
        // The number read from the picture must equal the running count, so a picture that is
        // lost, doubled or out of order stops the test where it happens. An early end is caught by
        // the count after the loop.
        for (boost::intrusive_ptr<Proc::Frame> frame; (frame = decoder->ReadFrame()); ++count)
        {
            ASSERT_EQ(PictureNumber(*frame), count) << "title " << title.number;
            ASSERT_NEAR(frame->GetTime(), title.TimeOf(count), 100) << "title " << title.number << ", " << count;
        }
        EXPECT_EQ(count, title.pictureCount);
    }
}

// From `start` to the end of the title, each packet begins where the one before it ends.
void ExpectContinuous(Proc::IParser& parser, int id, int64_t start, int64_t tolerance)
{
    SCOPED_TRACE(fmt::format("stream {:x}", id));
    // Callers pass the same parser for several streams, and the previous call has read it to the
    // end.
    parser.Seek(0, 0);
    int64_t expected = start;
    int64_t last = INT64_MIN;
    for (const auto& packet : ReadToEnd(parser, FindStream(parser, id)))
    {
        // A packet without a dts is taken to begin where it should, so it passes the first check
        // by itself but still moves the expected time on by its duration.
        const int64_t time = packet->GetDts() != AV_NOPTS_VALUE ? packet->GetDts() : expected;
        ASSERT_NEAR(time, expected, tolerance);
        // The exchange hands out the previous time and stores the new one in the same step.
        // INT64_MIN lets the first packet pass.
        ASSERT_GT(time, std::exchange(last, time));
        // Counting on from the actual time applies the tolerance to each gap separately, instead
        // of to a drift that adds up over the title.
        expected = time + packet->GetDuration();
    }
    EXPECT_NEAR(expected, parser.GetDuration(), 2 * tolerance);
}

TEST(ParserDVD, TimesRunOnAcrossCells)
{
    // Without navigation data the parser has only the timestamps themselves to go by.
    const DiscCopy blank;
    blank.BlankNavigation("VTS_01_1.VOB");
    blank.BlankNavigation("VTS_02_1.VOB");

    // With navigation data a gap may be 45 ms, and without it 85 ms, about one picture of 40 ms
    // more.
    for (const auto& [disc, tolerance] : {std::pair{DiscFolder(), 45'000}, {blank.Path(), 85'000}})
    {
        SCOPED_TRACE(disc);
        const ParserPtr first = Open(TitlePath(disc, 1));
        ExpectContinuous(*first, 0x1E0, 0, tolerance);
        ExpectContinuous(*first, 0x80, 0, tolerance);
        const ParserPtr second = Open(TitlePath(disc, 2));
        ExpectContinuous(*second, 0x1E0, 0, tolerance);
        ExpectContinuous(*second, 0x1C0, 0, tolerance);
    }
    // This track is silent until the title's last clip, which begins at 12 s, so its times are
    // expected to run on from there.
    ExpectContinuous(*Open(TitlePath(DiscFolder(), 1)), 0x81, 12 * SECOND, 45'000);
}

// Turns the French track into padding, except for its first sectors.
void CutFrenchTrack(const DiscCopy& disc, int keptSectors)
{
    disc.EditSectors("VTS_01_1.VOB", [&](std::span<uint8_t> sector) {
        // After the 14 bytes of the pack header comes the packet, with its stream id at byte 17
        // and the length of its optional header at byte 22. The payload thus begins at 23 plus
        // that length, and its first byte names the track. The counter goes down for sectors of
        // this track alone: with keptSectors 2, the first two see 2 and 1 and stay, and the third
        // sees 0 and becomes padding (0xBE).
        if (sector[17] == 0xBD && sector[23 + sector[22]] == 0x81 && keptSectors-- <= 0)
            sector[17] = 0xBE;
    });
}

TEST(ParserDVD, SubtitlesComeWholeAndOnTime)
{
    // Without the French track, opening reads none of the German subtitle: its stream is added from the disc's list.
    const DiscCopy disc;
    CutFrenchTrack(disc, 0);
    // This byte of the title set's table counts the audio tracks. At 1, the disc no longer lists
    // the French track whose packets were just cut.
    disc.Edit("VTS_01_0.IFO", [](Bytes& ifo) { ifo[0x203] = 1; });

    const ParserPtr parser = Open(TitlePath(disc.Path(), 1));
    std::vector<std::string> subtitles;
    for (const auto& packet : ReadToEnd(*parser))
    {
        // This holds for streams added from the disc's list as well: a packet must never carry an
        // index that the parser does not describe.
        ASSERT_LT(packet->GetStreamIndex(), parser->GetStreamCount());
        ASSERT_EQ(packet->GetMediaType(), parser->GetStreamMediaType(packet->GetStreamIndex()));
        if (packet->GetMediaType() != MediaType::BitmapSubtitle)
            continue;
        const Bytes payload = ToBytes(packet->GetPayload()->GetBytes());
        // A payload larger than a sector proves that the pieces of a subtitle, spread over several
        // packs, were joined into one packet.
        EXPECT_GT(payload.size(), DVD_SECTOR);
        EXPECT_EQ(payload.size(), payload.at(0) << 8 | payload.at(1)) << "a subtitle states its own size";
        subtitles.push_back(fmt::format("{} {}", parser->GetFormatCodec(packet->GetStreamIndex())->GetLanguage(),
                                        packet->GetPts() / 1000));
    }
    // Times are in milliseconds, in the order of reading, so the German subtitle at 10.5 s belongs
    // between the two English ones.
    EXPECT_THAT(subtitles, ElementsAre("en 1000", "de 10500", "en 14000"));
}

TEST(ParserDVD, SearchesForAnAudioTrackThatProbingMisses)
{
    // FFmpeg probes the start and the end of a title, and what is left of this track lies in between.
    const DiscCopy disc;
    CutFrenchTrack(disc, 2);
    const ParserPtr parser = Open(TitlePath(disc.Path(), 1));
    EXPECT_THAT(DescribeStreams(*parser), testing::Contains("81 ac3 fr 2x48000"));
    // The search reads far into the title while opening, and must leave the reading position at
    // the start.
    EXPECT_EQ(TimeOf(parser->GetNextPacket()), 0);
    EXPECT_NEAR(TimeOf(ReadToEnd(*parser, FindStream(*parser, 0x81)).at(0)), 12 * SECOND, 10'000);
}

TEST(ParserDVD, OverASharedInputItsSourceIsTheDisc)
{
    // The context was opened with a path that names title 3, yet the source is reported as the
    // bare disc folder, without the scheme and title.
    const auto parser = Proc::ParserDVD::CreateFromContext(Proc::CreateInputDVD(TitlePath(DiscFolder(), 3)));
    EXPECT_EQ(parser->GetSourceProperty().GetString(), DiscFolder());
}

TEST(ParserDVD, ReadingStartsWithTheFirstPacketAfterOpeningAndAfterSeekingToZero)
{
    const ParserPtr parser = Open(TitlePath(DiscFolder(), 1));
    const auto readAll = [&] {
        std::vector<std::tuple<uint32_t, int64_t, size_t>> packets;
        for (const auto& packet : ReadToEnd(*parser))
            packets.emplace_back(packet->GetStreamIndex(), packet->GetPts(), packet->GetPayload()->GetSize());
        return packets;
    };
    // This first reading follows the opening without a seek, so it shows that probing has used up
    // none of the packets.
    const auto packets = readAll();

    for (const auto& [id, selector] : {std::pair{0x1E0, "i:0x1e0"}, {0x80, "i:0x80"}})
    {
        // ffprobe reads the VOB directly and prints the size of each packet alone on a line.
        // Comparing the whole text checks the number, order and size of the packets at once.
        const auto judge =
            RunProcess({ReferenceTool("ffprobe"), "-v", "error", "-select_streams", selector, "-show_entries",
                        "packet=size", "-of", "default=nw=1:nk=1", DiscFolder() + "/VIDEO_TS/VTS_01_1.VOB"});
        std::string sizes;
        for (const auto& [stream, pts, size] : packets)
            sizes += stream == FindStream(*parser, id) ? std::to_string(size) + '\n' : "";
        EXPECT_EQ(sizes, judge.out) << selector;
    }

    // The first seek leaves the start, so that the second has something to undo. It goes through
    // stream 1, and yet the packets of every stream must come again from the beginning.
    parser->Seek(0, 15 * SECOND);
    parser->Seek(1, 0);
    EXPECT_TRUE(readAll() == packets);
}

void ExpectSeekLands(const ParserPtr& parser, const AuthoredTitle& title, int64_t target, int64_t tolerance)
{
    SCOPED_TRACE(fmt::format("title {} at {}", title.number, target));
    parser->Seek(0, target);
    const DataPacketPtr packet = parser->GetNextPacket();
    ASSERT_TRUE(packet);
    EXPECT_LE(TimeOf(packet), target);
    // The target is first limited to the title's length, so that INT64_MAX is judged like the end.
    // In a title of 20 s, both must land at 17 s or later.
    EXPECT_GE(TimeOf(packet), std::min(target, title.Duration()) - 3 * SECOND);

    // The check above has taken a packet, so the seek is repeated to give the decoder the stream
    // from the landing point.
    parser->Seek(0, target);
    // The frame is compared with the authored time of the picture it shows, not with the target:
    // landing early is allowed, a wrong time is not. Close to the end there may be no whole
    // picture left to decode, which is accepted within the last second.
    if (const auto frame = CreateDecoder(parser)->ReadFrame())
        EXPECT_NEAR(frame->GetTime(), title.TimeOf(PictureNumber(*frame)), tolerance);
    else
        EXPECT_GT(target, title.Duration() - SECOND) << "no picture follows";
}

TEST(ParserDVD, ASeekLandsShortlyBeforeItsTargetWithTrueTimes)
{
    // Navigation packs that keep only the time elapsed in the cell are as good as whole ones.
    const DiscCopy untimed;
    for (const char* name : {"VTS_01_1.VOB", "VTS_02_1.VOB", "VTS_03_1.VOB"})
        untimed.BlankUnitTimes(name);

    for (const std::string& disc : {DiscFolder(), untimed.Path()})
    {
        for (const AuthoredTitle& title : AUTHORED_TITLES)
        {
            SCOPED_TRACE(disc);
            const ParserPtr parser = Open(TitlePath(disc, title.number));
            // Targets run backwards from the end in steps of 0.33 s, which do not match the 40 ms
            // of a picture, so they fall at varying places within pictures. A title of 20 s gets
            // 61 of them, the last at 0.2 s.
            for (int64_t target = title.Duration(); target > 0; target -= 330'000)
                ExpectSeekLands(parser, title, target, 100);
            ExpectSeekLands(parser, title, INT64_MAX, 100);
        }
    }

    const DiscCopy blank;
    blank.BlankNavigation("VTS_01_1.VOB");
    const ParserPtr parser = Open(TitlePath(blank.Path(), 1));
    // Without navigation data a landing time is an estimate, so pictures may be off by up to a
    // second here, against 100 microseconds above.
    for (const int64_t target : {3 * SECOND, 9 * SECOND, 17 * SECOND})
        ExpectSeekLands(parser, AUTHORED_TITLES[0], target, SECOND);
}

TEST(ParserDVD, RefusesWrongSeeksAndSurvivesClosing)
{
    const ParserPtr parser = Open(TitlePath(DiscFolder(), 3));
    parser->Seek(0, 6 * SECOND);
    EXPECT_EQ(RaisedMessage([&] { parser->Seek(0, -1); }), "Seek error: invalid seek time position");
    EXPECT_EQ(RaisedMessage([&] { parser->Seek(2, 0); }), "Seek error: invalid seek stream index");
    // Refused seeks must not move the parser: it still reads from the landing of the seek to 6 s,
    // at most 3 s before it.
    EXPECT_GE(TimeOf(parser->GetNextPacket()), 3 * SECOND);

    parser->Seek(0, SECOND);
    parser->Close();
    // On a closed parser this call must do nothing and not throw.
    parser->CompleteStreamInfo();
    EXPECT_FALSE(parser->GetNextPacket());
    EXPECT_EQ(parser->GetStreamCount(), 0);
    // No stream is left after closing, so even index 0 is out of range, and the same seek that is
    // valid on an open parser is refused.
    EXPECT_EQ(RaisedMessage([&] { parser->Seek(0, 0); }), "Seek error: invalid seek stream index");
}

TEST(ParserDVD, TellsWhatIsWrongWithAPath)
{
    // Failures are told apart by stage: a path that cannot be taken apart has no code, a place
    // that is no disc gives "Can't open DVD", and title 4, which the disc lacks, gives "Can't open
    // title". The numbers 0 and 101 both reach the parser as title 0 and fail later, when no
    // streams are found.
    const std::pair<std::string, std::string> cases[] = {
        {"dvd://" + DiscFolder(),
         "Invalid dvd path. Path must contain title, for instance: 'dvd://path_to_dvd:title=1'"},
        {TitlePath("", 1), "Incorrect format of path"},
        {TitlePath(std::string(3000, 'a'), 1), "Incorrect format of path"},
        {TitlePath(DiscFolder() + "/absent", 1), "Can't open DVD 37"},
        {TitlePath(Fixture("dvd"), 1), "Can't open DVD 37"},
        {TitlePath(DiscFolder() + "/VIDEO_TS/VTS_02_1.VOB", 1), "Can't open DVD 37"},
        {TitlePath(DiscFolder(), 4), "Can't open title 37"},
        {TitlePath(DiscFolder(), 0), "Can't find stream info 40"},
        {TitlePath(DiscFolder(), 101), "Can't find stream info 40"},
    };
    for (const auto& [path, failure] : cases)
        EXPECT_EQ(Failure(path), failure) << path;
}

TEST(ParserDVD, AMissingOrTruncatedFileFailsToOpenOrEndsEarly)
{
    constexpr size_t MISSING = SIZE_MAX;
    // What is left of a file decides how far opening gets. A VOB of 100 bytes holds no whole
    // sector and fails with the title, while one of exactly one sector opens but has no streams to
    // find.
    const std::tuple<const char*, size_t, const char*> cases[] = {
        {"VIDEO_TS.IFO", MISSING, "Can't open DVD 37"},
        {"VIDEO_TS.IFO", 2050, "Can't open DVD 37"},
        {"VTS_01_0.IFO", MISSING, "Can't open title 37"},
        {"VTS_01_0.IFO", 4096, "Can't open title 37"},
        {"VTS_01_1.VOB", MISSING, "Can't open title 37"},
        {"VTS_01_1.VOB", 100, "Can't open title 37"},
        {"VTS_01_1.VOB", DVD_SECTOR, "Can't find stream info 40"},
    };
    for (const auto& [name, size, failure] : cases)
    {
        // Each case spoils its own copy, as a file removed for one would be missing for the next.
        const DiscCopy disc;
        if (size == MISSING)
            std::filesystem::remove(disc.File(name));
        else
            std::filesystem::resize_file(disc.File(name), size);
        EXPECT_EQ(Failure(TitlePath(disc.Path(), 1)), failure) << name << ' ' << size;
    }

    const DiscCopy disc;
    // The extra 5 bytes leave a broken sector at the end, which must end the reading instead of
    // raising an error.
    std::filesystem::resize_file(disc.File("VTS_01_1.VOB"), 100 * DVD_SECTOR + 5);
    const ParserPtr parser = Open(TitlePath(disc.Path(), 1));
    EXPECT_NEAR(TimeOf(ReadToEnd(*parser, 0).back()), 5 * SECOND, SECOND);
    // The tables still describe the whole title, so 15 s is a valid target although its data is
    // gone. The seek must succeed, with few packets or none after it.
    parser->Seek(0, 15 * SECOND);
    EXPECT_LT(ReadToEnd(*parser).size(), 50);
}

} // namespace
} // namespace Ostrel::Test
