/*
 * Runs the probe executable on fixture clips and checks its exit status, standard output and
 * standard error. The helpers put the program, the command and the clip's path in front of the
 * options, then parse the output as one JSON document or as one per line. Most JSON checks name
 * just the keys they care about, so a record may gain others without breaking them. Packet
 * checksums are held against what ffprobe prints for the same clip.
 */
#include "support/Plugin.h"
#include "support/Support.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace Ostrel::Test {
namespace {

using nlohmann::json;
using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

ProcessResult Probe(const std::string& command, const std::string& clip, std::vector<std::string> options = {})
{
    // The vector is the function's own copy, so a caller's options stay as they were.
    options.insert(options.begin(), {ProbePath(), command, Fixture("containers") + '/' + clip});
    return RunProcess(options);
}

std::vector<json> ParseLines(const std::string& text)
{
    std::vector<json> records;
    std::istringstream lines(text);
    // A blank or malformed line makes the parser throw, which fails the calling test; empty text
    // gives an empty list.
    for (std::string line; std::getline(lines, line);)
        records.push_back(json::parse(line));
    return records;
}

/// The record has every key of the part, with its value.
void ExpectPart(const json& record, const char* part)
{
    const json expected = json::parse(part);
    // at() throws for a missing key, so a key that should be null must still be present. Keys of
    // the record that the part lacks are ignored.
    for (const auto& [key, value] : expected.items())
        EXPECT_EQ(record.at(key), value) << key;
}

TEST(Probe, DescribesForAPerson)
{
    const ProcessResult result = Probe("describe", "tracks.mkv");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // The newline in the pattern ties the duration to the line directly below the format.
    EXPECT_THAT(result.out, ContainsRegex("format +matroska\n +duration +0:00:05.0"));
    EXPECT_THAT(result.out, ContainsRegex("0 +video +h264 +96x64, yuv420p, 25 fps "));
    EXPECT_THAT(result.out, ContainsRegex("3 +text-subtitle +subrip .* rus "));
    EXPECT_THAT(Probe("describe", "orientation-6.jpg").out, ContainsRegex("image, turned 90° clockwise"));
}

TEST(Probe, DescribesInJson)
{
    const json file = json::parse(Probe("describe", "clip.mp4", {"--json", "--host-io"}).out);
    ExpectPart(file, R"({"source": "", "format": "mp4", "duration": 2000000, "mainStream": 0, "encryption": ""})");
    ExpectPart(file["streams"][0], R"({"index": 0, "type": "video", "codec": "h264", "width": 96, "height": 64,
                                       "pixelFormat": "yuv420p", "frameRate": "25/1"})");
    ExpectPart(file["streams"][1], R"({"type": "audio", "channels": 1, "sampleRate": 48000, "language": "deu"})");

    ExpectPart(json::parse(Probe("describe", "cell.vob", {"--json"}).out)["streams"][0],
               R"({"type": "none", "codec": null})");
    // The JSON library rejects strings that are not valid UTF-8, so a title copied through byte
    // for byte would fail here.
    EXPECT_TRUE(json::accept(Probe("describe", "tags.flac", {"--json"}).out)) << "its title is no UTF-8";
}

TEST(Probe, PassesTheSettingsOn)
{
    const auto describe = [](const std::string& clip, std::vector<std::string> options) {
        options.emplace_back("--json");
        return json::parse(Probe("describe", clip, options).out);
    };
    EXPECT_EQ(describe("uneven-live.mkv", {"--duration", "shortest"})["duration"], 2'000'000);
    EXPECT_EQ(describe("uneven.mov", {"--stream-duration", "longest"})["streams"][0]["streamDuration"], 3'000'000);
    EXPECT_EQ(describe("cp1251.srt", {"--charset", "KOI8-R"})["streams"][0]["charset"], "KOI8-R");
    EXPECT_EQ(describe("untimed.hevc", {"--format", "hevc", "--frame-rate", "25/2"})["duration"], 4'000'000);
}

TEST(Probe, ListsPacketsWithFfprobesChecksums)
{
    const ProcessResult ffprobe = RunProcess({ReferenceTool("ffprobe"), "-show_packets", "-show_data_hash", "CRC32",
                                              "-of", "json", Fixture("containers/h264-closed.mp4")});
    const json expected = json::parse(ffprobe.out)["packets"];
    const std::vector<json> packets = ParseLines(Probe("packets", "h264-closed.mp4", {"--json"}).out);
    // This must be an ASSERT: the loop below indexes both lists with one counter and would run
    // past the end of a shorter expected list.
    ASSERT_EQ(packets.size(), expected.size());
    ExpectPart(packets[0], R"({"stream": 0, "type": "video", "pts": 0, "dts": -80000, "duration": 40000,
                               "key": true, "randomAccess": 7})");

    int64_t bytes = 0;
    for (size_t index = 0; index < packets.size(); ++index)
    {
        // A packet without a hash yields an empty string, so it shows up as a mismatch and not as
        // an exception.
        EXPECT_EQ("CRC32:" + packets[index]["crc32"].get<std::string>(), expected[index].value("data_hash", ""));
        bytes += packets[index]["size"].get<int64_t>();
    }
    // The summary has to agree with the sum of the sizes listed above, which ties the two output
    // modes together.
    EXPECT_EQ(json::parse(Probe("packets", "h264-closed.mp4", {"--summary"}).out),
              json({{"packets", 50}, {"bytes", bytes}}));
}

TEST(Probe, SeeksAndStops)
{
    const auto packets =
        ParseLines(Probe("packets", "clip.aac", {"--json", "--seek", "0:1000000", "--limit", "2"}).out);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0]["pts"], 1'000'000);
    // nullptr compares equal to a JSON null: the second packet is listed although it has no time.
    EXPECT_EQ(packets[1]["pts"], nullptr);
}

TEST(Probe, AFailureIsOneLine)
{
    const ProcessResult text = Probe("describe", "drm.m4p");
    EXPECT_EQ(text.status, 1);
    // MatchesRegex must match the whole text, and the class before the file name excludes
    // newlines, so a second line of output fails. The dots around the code stand for any one
    // character.
    EXPECT_THAT(text.err, testing::MatchesRegex("[^\n]*drm.m4p: Unsupported format - DRM encrypted M4P .code 38.\n"));

    // Both FFmpeg and the plug-in have something to log about this one.
    const std::string path = Fixture("containers/untimed.vob");
    // The parser accepts nothing after the first value, so a log line next to the record would
    // fail the test.
    EXPECT_EQ(json::parse(Probe("packets", "untimed.vob", {"--json"}).err),
              json({{"error", "Can't detect file duration"}, {"code", 41}, {"file", path}}));
    // The plug-in's own line about it is for those who ask for details.
    EXPECT_THAT(Probe("packets", "untimed.vob", {"-v", "0"}).err, Not(HasSubstr("Can't determine duration of clip!")));
    EXPECT_THAT(Probe("packets", "untimed.vob", {"-v", "11"}).err, HasSubstr("Can't determine duration of clip!"));

    // The name ends in a byte that is not valid UTF-8, yet the error record has to remain
    // parseable JSON.
    ExpectPart(json::parse(Probe("describe", "absent\xff", {"--json"}).err), R"({"code": null})");
}

TEST(Probe, WrongArgumentsGiveStatusTwo)
{
    EXPECT_EQ(RunProcess({ProbePath()}).status, 2);
    EXPECT_EQ(RunProcess({ProbePath(), "--help"}).status, 0);
    // Malformed values and an unknown option end with status 2, apart from the 1 of a clip that
    // cannot be read.
    for (const char* option :
         {"--seek=1", "--seek=0:x", "--limit=-1", "--frame-rate=25/0", "--duration=mean", "--what"})
        EXPECT_EQ(Probe("packets", "clip.mp4", {option}).status, 2) << option;
}

} // namespace
} // namespace Ostrel::Test
