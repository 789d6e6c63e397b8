// Every container, by path and through callbacks, against ffprobe and a plain av_read_frame loop.

#include "Containers.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace Ostrel::Test {
namespace {

/// Where a forward seek in the main stream leads.
enum class Lands
{
    Nearby,
    // The whole stream is read again.
    AtTheStart,
    // Seek() succeeds but doesn't move. Everything was read before it, so nothing is left to read.
    WhereItWas,
    Refused,
};

struct Case
{
    std::string file;
    int64_t milliseconds; ///< as the recipe made it; 0 for a picture
    Lands lands = Lands::Nearby;
    // The defaults build on the members before them, so their order matters: a length of 2000
    // alone gives a seek to 1000 that should land near 1000. The late-video.mkv case seeks to 500
    // and expects to land near 1500.
    int64_t seekTo = milliseconds / 2;
    int64_t nearTo = seekTo;
};

// Pictures need a seekTo of their own, because half of their length is 0 and a seek to 0 is
// allowed.
const Case CASES[] = {
    {"clip.mp4", 2000},
    {"clip.mov", 2000},
    {"clip.mkv", 2000},
    {"clip.webm", 2000},
    {"clip.ts", 2000},
    {"wrap.ts", 2000},
    {"clip.mpg", 2000},
    {"mpeg1.mpg", 2000},
    {"two-cells.vob", 28'000},
    {"clip.avi", 2000},
    {"clip.asf", 2000},
    {"clip.flv", 2000},
    {"clip.swf", 2000, Lands::WhereItWas},
    {"compressed.swf", 2000, Lands::WhereItWas},
    {"clip.mxf", 2000},
    {"clip.ogg", 2000},
    {"raw.h264", 2000, Lands::AtTheStart},
    {"raw.hevc", 2000, Lands::AtTheStart},
    {"raw.m2v", 2000, Lands::AtTheStart},
    {"clip.aac", 2000},
    {"clip.mp3", 2000},
    {"clip.wav", 2000},
    {"mp3.wav", 2000},
    {"cover.mp3", 3000, Lands::WhereItWas},
    {"cover.flac", 3000, Lands::WhereItWas},
    {"cover.m4a", 3000, Lands::WhereItWas},
    {"late-video.mp4", 3000},
    {"late-video.mkv", 3000, Lands::Nearby, 500, 1500},
    {"edit-list.mp4", 1300},
    {"no-index.mkv", 2000},
    {"tracks.mkv", 5000, Lands::Nearby, 1000},
    {"still.png", 0, Lands::Refused, 10},
    {"still.jpg", 0, Lands::Refused, 10},
    {"still.bmp", 0, Lands::Refused, 10},
    {"still.pix", 0, Lands::Refused, 10},
    // A forward seek needs a key frame at or after its time.
    {"clip.gif", 1000, Lands::Refused},
    {"clip.apng", 1000, Lands::Refused},
    // These demuxers go forward only to the very start of a subtitle, counted from the first one.
    {"utf8.srt", 5000, Lands::Nearby, 1500, 2000},
    {"utf16le.srt", 5000, Lands::Nearby, 1500, 2000},
    {"utf16be.srt", 5000, Lands::Nearby, 1500, 2000},
    {"clip.ssa", 5000, Lands::Nearby, 1500, 2000},
    {"clip.ass", 5000, Lands::Nearby, 1500, 2000},
};

class Formats : public testing::TestWithParam<std::tuple<Case, Access>>
{
protected:
    // The members are initialised in this order, and each needs the one before it: the case gives
    // the path, and the path the parser. A parser that can't open its file throws here, before the
    // test body runs.
    const Case& m_case = std::get<Case>(GetParam());
    const std::string m_path = Clip(m_case.file);
    const ParserPtr m_parser = Open(m_path, std::get<Access>(GetParam()));

    void ExpectVideo(uint32_t stream, const nlohmann::json& expected) const
    {
        const auto video = Video(m_parser, stream);
        EXPECT_EQ(m_parser->GetStreamMediaType(stream), MediaType::Video);
        EXPECT_EQ(video->GetFrameInfo().width, expected["width"]);
        EXPECT_EQ(video->GetFrameInfo().height, expected["height"]);
        EXPECT_EQ(av_get_pix_fmt_name(static_cast<AVPixelFormat>(video->GetPixelFormat())),
                  expected.value("pix_fmt", ""));
        EXPECT_EQ(video->GetCoverFlag(), expected["disposition"]["attached_pic"] == 1);
        EXPECT_EQ(video->GetImageFlag(), m_case.milliseconds == 0);
        const auto& frame = video->GetFrameInfo();
        // ffprobe leaves the aspect ratio out when it is unknown, and the parser must then report
        // square pixels.
        EXPECT_EQ(fmt::format("{}:{}", frame.pixelAspectNum, frame.pixelAspectDen),
                  expected.value("sample_aspect_ratio", "1:1"));
        // A cover is a single picture, so its frame rate isn't compared.
        if (!video->GetCoverFlag())
        {
            EXPECT_EQ(testing::PrintToString(video->GetFrameRate()), expected.value("avg_frame_rate", ""));
        }
    }

    void ExpectAudio(uint32_t stream, const nlohmann::json& expected) const
    {
        const auto audio = Audio(m_parser, stream);
        EXPECT_EQ(m_parser->GetStreamMediaType(stream), MediaType::Audio);
        EXPECT_EQ(audio->GetChannels(), expected["channels"]);
        EXPECT_EQ(std::to_string(audio->GetSampleRate()), expected.value("sample_rate", ""));
        EXPECT_EQ(av_get_sample_fmt_name(static_cast<AVSampleFormat>(audio->GetSampleFormat())),
                  expected.value("sample_fmt", ""));
        // Only the sign is checked, because a bitrate that the container doesn't give is estimated
        // from the file's size.
        EXPECT_GT(audio->GetBitrate(), 0);
    }
};

TEST_P(Formats, IsDescribedAsFfprobeDescribesIt)
{
    const ProcessResult ffprobe = RunProcess({ReferenceTool("ffprobe"), "-show_streams", "-of", "json", m_path});
    const auto streams = nlohmann::json::parse(ffprobe.out).at("streams");
    ASSERT_EQ(m_parser->GetStreamCount(), streams.size());
    for (uint32_t stream = 0; stream < streams.size(); ++stream)
    {
        SCOPED_TRACE(stream);
        const auto& expected = streams[stream];
        const std::string type = expected["codec_type"];
        // ffprobe calls both script types ass, so the expected name for the .ssa clip is set by
        // hand.
        const std::string codec = m_path.ends_with(".ssa") ? "ssa" : expected["codec_name"];
        // Data streams are counted like the others, but they have no codec name and no media type.
        EXPECT_EQ(m_parser->GetFormatCodec(stream)->GetCodecID(), type == "data" ? "" : codec);
        if (type == "audio" || type == "subtitle")
        {
            // The JSON pointer gives the default when the language or the whole tags object is
            // absent.
            EXPECT_EQ(m_parser->GetFormatCodec(stream)->GetLanguage(),
                      expected.value("/tags/language"_json_pointer, ""));
        }
        if (type == "video")
            ExpectVideo(stream, expected);
        else if (type == "audio")
            ExpectAudio(stream, expected);
        else
            EXPECT_EQ(m_parser->GetStreamMediaType(stream), type == "data" ? MediaType::None : MediaType::TextSubtitle);
    }
    // Encoders add a few frames of delay.
    EXPECT_NEAR(m_parser->GetDuration(), m_case.milliseconds * MILLISECOND, 200 * MILLISECOND);
    // For a picture the range above runs from -200 to 200 ms, so only this line demands that it
    // has a duration.
    EXPECT_GT(m_parser->GetDuration(), 0);
}

TEST_P(Formats, LosesNoPacket)
{
    // FFmpeg's own reading of UTF-16 loses a byte of each Cyrillic subtitle; the copy that a path gets doesn't.
    const Access access = std::get<Access>(GetParam());
    const bool isConverted = m_case.file.starts_with("utf16") && access == Access::Path;
    const auto plain = ReadPlainly(isConverted ? Clip("utf8.srt") : m_path, access);
    // An empty reference would make the comparison below pass without checking anything.
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(FindLostPackets(*m_parser, plain), "");
    // A finished parser must go on answering null.
    EXPECT_FALSE(m_parser->GetNextPacket());
}

TEST_P(Formats, Seeks)
{
    const auto main = static_cast<uint32_t>(m_parser->GetMainStreamIndex());
    // Serves as the reference and also leaves the parser at its end, so the packets read later are
    // there only because a seek moved it.
    const auto all = ReadToEnd(*m_parser, main);
    const auto readAfterSeek = [&](int64_t time) {
        m_parser->Seek(main, time);
        return ReadToEnd(*m_parser, main);
    };

    const int64_t target = m_case.seekTo * MILLISECOND;
    if (m_case.lands == Lands::Refused)
    {
        EXPECT_THAT(RaisedMessage([&] { readAfterSeek(target); }), testing::StartsWith("Seek error: "));
    }
    else if (const auto rest = readAfterSeek(target); m_case.lands == Lands::Nearby)
    {
        // Some packets must be left but not all, otherwise the seek went to the end or back to the
        // start. It also keeps the index below within range.
        ASSERT_THAT(rest.size(), testing::AllOf(testing::Gt(0u), testing::Lt(all.size())));
        // Judged by how much is left to read, because the first packet's own time may be made up.
        const auto skipped = std::ssize(all) - std::ssize(rest);
        const int64_t pts = all[skipped]->GetPts();
        // With 50 packets and 30 of them left, 20 were skipped, and the time is that of packet 20.
        // If it has none, its share of the duration stands in: 20/50 of two seconds is 0.8
        // seconds.
        const int64_t time = pts != AV_NOPTS_VALUE ? pts : m_parser->GetDuration() * skipped / std::ssize(all);
        // The wide tolerance leaves room for the distance between key frames.
        EXPECT_NEAR(time, m_case.nearTo * MILLISECOND, 600 * MILLISECOND);
    }
    else
    {
        EXPECT_EQ(rest.size(), m_case.lands == Lands::AtTheStart ? all.size() : 0);
    }

    // Returning to 0 must bring back all packets, even after a refused seek or one that didn't
    // move. The files with covers are left out.
    if (!m_case.file.starts_with("cover"))
    {
        EXPECT_EQ(readAfterSeek(0).size(), all.size());
    }
}

// GoogleTest allows only letters, digits and underscores in these names, so clip.mp4 becomes
// clip_mp4_path or clip_mp4_callbacks. Names must be unique, so two files may not differ only in a
// dot and a hyphen.
std::string NameOf(const testing::TestParamInfo<Formats::ParamType>& info)
{
    const auto& [testCase, access] = info.param;
    std::string name = testCase.file + (access == Access::Path ? "_path" : "_callbacks");
    std::ranges::replace_if(name, [](char letter) { return letter == '.' || letter == '-'; }, '_');
    return name;
}

// Combine pairs each case with both ways of access, so a new entry in CASES runs twice through
// each test of the suite.
INSTANTIATE_TEST_SUITE_P(, Formats, testing::Combine(testing::ValuesIn(CASES), testing::ValuesIn(BOTH_WAYS)), NameOf);

} // namespace
} // namespace Ostrel::Test
