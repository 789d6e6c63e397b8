/*
 * Opens small clips through the parser and checks the packets it hands out: which are key frames,
 * what times they bear, which are dropped and what side data they carry. Reading runs from the
 * parser's current position to the end, so a test that reads twice either seeks back or opens the
 * clip again. Expected values are written out, taken from a sibling clip, or come from a plain
 * read of the same file.
 */
#include "Containers.h"

namespace Ostrel::Test {
namespace {

// One frame at 25 frames a second, in microseconds.
constexpr int64_t FRAME = 40 * MILLISECOND;

// Drains the parser from where it stands, so seek before calling it again on the same one. The
// times are not sorted here, which lets callers check their order.
std::vector<int64_t> PresentationTimes(const ParserPtr& parser, uint32_t stream)
{
    std::vector<int64_t> times;
    for (const DataPacketPtr& packet : ReadToEnd(*parser, stream))
        times.push_back(packet->GetPts());
    return times;
}

/// A letter for each frame in presentation order: its random-access value, in capitals for a key frame.
std::string AccessPattern(const std::string& name)
{
    // A value outside this table makes at() throw, so an unexpected one fails the test instead of
    // passing as a dot.
    const std::map<uint32_t, char> letters = {{0, '.'}, {7, 'd'}, {3, 'r'}, {1, 'i'}, {8, 'l'}, {24, 's'}};
    auto packets = ReadToEnd(*Open(Clip(name)));
    // Packets arrive in decoding order, where leading pictures follow the random-access point that
    // they are shown before.
    std::ranges::sort(packets, {}, [](const DataPacketPtr& packet) { return packet->GetPts(); });
    std::string pattern;
    for (const DataPacketPtr& packet : packets)
    {
        const char letter = letters.at(packet->GetRandomAccess());
        // A dot has no capital, so a key frame without a random-access value shows as '!'. Value 7
        // gives 'D' on a key frame and 'd' on any other.
        pattern += packet->IsKeyFrame() ? static_cast<char>(letter == '.' ? '!' : std::toupper(letter)) : letter;
    }
    return pattern;
}

// D is an IDR picture, R another random-access point, I another intra picture, s a skipped leading picture.
TEST(KeyFrames, FollowTheNalUnits)
{
    // Each pattern covers 50 frames with an entry point every 12. In hevc-open, the three skipped
    // pictures at 9 to 11 are shown before the R at 12 but decoded after it.
    const std::pair<std::string, std::string> cases[] = {
        {"h264-closed", "D...........D...........D...........D...........D."},
        {"h264-open", "D...........I...........I...........I...........I."},
        {"hevc-closed", "D...........D...........D...........D...........D."},
        {"hevc-open", "D........sssR........sssR........sssR........sssR."},
    };
    for (const auto& [name, pattern] : cases)
    {
        // Both containers must give the same letters, so the result can't depend on what one of
        // them says about key frames.
        EXPECT_EQ(AccessPattern(name + ".mp4"), pattern) << name;
        EXPECT_EQ(AccessPattern(name + ".ts"), pattern) << name;
    }
}

TEST(KeyFrames, AWrongIndexIsCorrected)
{
    // Proves that the container really marks every packet as a key frame; otherwise the comparison
    // below would show no correction.
    for (const PacketDigest& packet : ReadPlainly(Clip("all-sync.mp4")))
        ASSERT_TRUE(packet.flags & AV_PKT_FLAG_KEY);
    EXPECT_EQ(AccessPattern("all-sync.mp4"), AccessPattern("hevc-closed.mp4"));
}

TEST(KeyFrames, EveryFrameOfAnSwfIsOne)
{
    const auto frames = ReadToEnd(*Open(Clip("clip.swf")), 1);
    EXPECT_EQ(std::ranges::count(frames, true, &Proc::IDataPacket::IsKeyFrame), 50);
}

TEST(Timestamps, AreMicroseconds)
{
    const DataPacketPtr first = ReadToEnd(*Open(Clip("clip.mp4")), 0).at(0);
    EXPECT_EQ(first->GetMediaType(), MediaType::Video);
    EXPECT_EQ(first->GetPts(), 0);
    // Reordering needs decoding to run ahead, so the first frame decodes at -80'000 and is shown
    // at 0.
    EXPECT_EQ(first->GetDts(), -2 * FRAME);
    EXPECT_EQ(first->GetDuration(), FRAME);
    // The wrapped AVPacket keeps the container's time base; only the getters convert to
    // microseconds.
    EXPECT_EQ(first->GetAVPacket()->time_base.den, 12'800);

    const DataPacketPtr line = Open(Clip("utf8.srt"))->GetNextPacket();
    EXPECT_EQ(line->GetMediaType(), MediaType::TextSubtitle);
    EXPECT_EQ(line->GetPts(), 500 * MILLISECOND);
    EXPECT_EQ(line->GetDuration(), SECOND);
}

TEST(Timestamps, ATransportStreamStartsAtZeroAndRunsThroughAWrap)
{
    EXPECT_EQ(PresentationTimes(Open(Clip("clip.ts")), 1).at(0), 0);
    // Timestamps in a transport stream have 33 bits at 90 kHz and wrap after about 26.5 hours. The
    // wrapping clip must give the very times of the plain one.
    for (const uint32_t stream : {0, 1})
        EXPECT_EQ(PresentationTimes(Open(Clip("wrap.ts")), stream), PresentationTimes(Open(Clip("clip.ts")), stream));
}

TEST(Timestamps, TheSecondCellOfAVobContinuesTheFirst)
{
    const TempFolder folder;
    // Without the name, the navigation packets give it away.
    for (const std::string& path : {Clip("two-cells.vob"), Save(folder, "film.mpg", ReadClip("two-cells.vob"))})
    {
        for (const uint32_t stream : {1, 2})
        {
            auto times = PresentationTimes(Open(path), stream);
            // AV_NOPTS_VALUE is the smallest int64_t, so packets without a time would spoil both
            // the ends and the order.
            std::erase(times, AV_NOPTS_VALUE);
            EXPECT_NEAR(times.front(), 0, FRAME);
            EXPECT_NEAR(times.back(), 28 * SECOND, 5 * FRAME);
            // A second cell that started again from its own clock would make the times fall back
            // here.
            EXPECT_TRUE(std::ranges::is_sorted(times)) << path << ", stream " << stream;
        }
    }
}

TEST(Timestamps, ATrackThatAppearsLateInAVobIsKeptAndStartsLate)
{
    const ParserPtr parser = Open(Clip("late-track.vob"));
    // The late track is expected as the last stream, and the codec check below guards that
    // assumption.
    const uint32_t late = parser->GetStreamCount() - 1;
    ASSERT_EQ(parser->GetFormatCodec(late)->GetCodecID(), "ac3");
    EXPECT_NEAR(PresentationTimes(parser, late).at(0), 14 * SECOND, SECOND);
    // Opened afresh, because reading the times above has drained the first parser.
    EXPECT_EQ(FindLostPackets(*Open(Clip("late-track.vob")), ReadPlainly(Clip("late-track.vob"))), "");
}

// The stream header claims twice the rate, so each packet begins halfway through the one before.
TEST(Timestamps, OverlappingAviAudioIsLaidEndToEndAndSeeksOnlyToTheStart)
{
    const ParserPtr parser = Open(Clip("overlapping.avi"));
    for (int round = 0; round < 2; ++round)
    {
        int64_t samples = 0;
        for (const DataPacketPtr& packet : ReadToEnd(*parser))
        {
            // Times follow from the samples already delivered, two bytes each at 8000 a second:
            // after 4096 samples the next packet is due at 512'000.
            EXPECT_EQ(packet->GetPts(), samples * SECOND / 8000);
            samples += packet->GetAVPacket()->size / 2;
        }
        EXPECT_EQ(samples, 16'384);
        // The target is half a second in, but the second round expects time 0 and all 16'384
        // samples again, so the seek must land at the start.
        parser->Seek(0, SECOND / 2);
    }
}

TEST(Timestamps, ASeekBackIsNoOverlapOfAviAudio)
{
    const ParserPtr parser = Open(Clip("clip.avi"));
    // Reads on until audio has been delivered, so that the parser has an earlier audio position
    // which the seek must make it forget.
    while (parser->GetNextPacket()->GetMediaType() != MediaType::Audio)
        continue;
    parser->Seek(0, 0);
    EXPECT_EQ(ReadToEnd(*parser, 1).front()->GetPts(), 0);
}

TEST(Timestamps, RawMpegVideoRunsOnBetweenItsBFrames)
{
    const auto packets = ReadToEnd(*Open(Clip("b-frames.m2v")));
    ASSERT_EQ(packets.size(), 50u);
    for (int64_t frame = 0; frame < 50; ++frame)
        EXPECT_EQ(packets[frame]->GetDts(), frame * FRAME);
}

TEST(Timestamps, ARawStreamCountsFromZeroAgainAfterASeek)
{
    std::vector<int64_t> expected;
    for (int64_t frame = 0; frame < 50; ++frame)
        expected.push_back(frame * FRAME);

    for (const char* name : {"raw.h264", "raw.hevc"})
    {
        const ParserPtr parser = Open(Clip(name));
        EXPECT_EQ(PresentationTimes(parser, 0), expected) << name;
        // Even a target before the start must rewind the stream and restart its count; going on
        // from the last frame would give 2'000'000 first.
        parser->Seek(0, -1);
        EXPECT_EQ(PresentationTimes(parser, 0), expected) << name;
    }
}

TEST(Timestamps, AnAnimatedPngStartsAtZeroAgainAfterASeek)
{
    const std::vector<int64_t> expected = {0,       100'000, 200'000, 300'000, 400'000,
                                           500'000, 600'000, 700'000, 800'000, 900'000};
    const ParserPtr parser = Open(Clip("clip.apng"));
    EXPECT_EQ(PresentationTimes(parser, 0), expected);
    parser->Seek(0, 0);
    EXPECT_EQ(PresentationTimes(parser, 0), expected);
}

TEST(Timestamps, AdtsHasOnlyTheTimeOfTheLastSeek)
{
    const ParserPtr parser = Open(Clip("clip.aac"));
    EXPECT_EQ(parser->GetNextPacket()->GetPts(), 0);
    parser->Seek(0, SECOND);
    // The first packet after a seek takes the target as its time, and those that follow have none.
    EXPECT_EQ(parser->GetNextPacket()->GetPts(), SECOND);

    const DataPacketPtr next = parser->GetNextPacket();
    EXPECT_EQ(next->GetPts(), AV_NOPTS_VALUE);
    EXPECT_EQ(next->GetDts(), AV_NOPTS_VALUE);
    EXPECT_EQ(next->GetDuration(), AV_NOPTS_VALUE);
    EXPECT_TRUE(next->IsKeyFrame());
}

TEST(Packets, ThoseWithSamplesToSkipAreDropped)
{
    // The encoder's delay is marked on the first packet, and its padding on the last.
    EXPECT_EQ(ReadToEnd(*Open(Clip("clip.mp3"))).size(), ReadPlainly(Clip("clip.mp3")).size() - 2);
}

TEST(Packets, EachCarriesTheLastPalette)
{
    const auto packets = ReadToEnd(*Open(Clip("palette.avi")));
    ASSERT_EQ(packets.size(), 10u);
    for (const DataPacketPtr& packet : packets)
    {
        size_t size = 0;
        // Checked on every packet, since a decoder that starts at any of them after a seek needs
        // the palette.
        EXPECT_TRUE(av_packet_get_side_data(packet->GetAVPacket(), AV_PKT_DATA_PALETTE, &size));
        EXPECT_EQ(size, size_t{AVPALETTE_SIZE});
    }
}

TEST(Packets, TheCheckForLossesNoticesOne)
{
    const ParserPtr parser = Open(Clip("cover.flac"));
    // Takes one packet away before the comparison, which must then name it. This shows that an
    // empty result elsewhere means something.
    parser->GetNextPacket();
    EXPECT_THAT(FindLostPackets(*parser, ReadPlainly(Clip("cover.flac"))), testing::HasSubstr("packet 0"));
}

} // namespace
} // namespace Ostrel::Test
