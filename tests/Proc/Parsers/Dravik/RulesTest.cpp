// The rules that need only values. The figures are worked out by hand.

#include "Proc/Parsers/Dravik/Rules/AACOutput.h"
#include "Proc/Parsers/Dravik/Rules/Bitrate.h"
#include "Proc/Parsers/Dravik/Rules/Duration.h"
#include "Proc/Parsers/Dravik/Rules/FrameRate.h"
#include "Proc/Parsers/Dravik/Rules/PixelFormat.h"
#include "Proc/Parsers/Dravik/Rules/Timestamps.h"

#include <gtest/gtest.h>

namespace Ostrel::Test {
namespace {

using namespace Proc;

constexpr int64_t SECOND = 1'000'000;
// Decimal, so that 100 megabytes over 100 seconds come to exactly 8'000'000 bits a second.
constexpr int64_t MEGABYTE = 1'000'000;

// Unsignalled, the probed shape is accepted only where it fits an extension of the core: twice the
// rate, with the same channels or one turned into two. So 24000 to 48000 passes, while 16000 to
// 48000 and 44100 to 48000 leave the core as it is.
TEST(AACOutputRules, TheCoreHoldsUnlessAnExtensionIsSignalledOrDecoded)
{
    const CodecParsers::SBRSignalling none;
    const CodecParsers::SBRSignalling sbr = {true, 48000, false};
    // Differs from the one above only in the last flag, for PS, which makes a mono core stereo and
    // leaves a stereo core at two channels.
    const CodecParsers::SBRSignalling ps = {true, 48000, true};
    const struct
    {
        const char* name;
        AudioShape core;
        AudioShape probed;
        CodecParsers::SBRSignalling signalled;
        AudioShape output;
    } cases[] = {
        {"plain LC", {44100, 2}, {44100, 2}, none, {44100, 2}},
        {"a container that lies about LC", {44100, 2}, {48000, 1}, none, {44100, 2}},
        {"a rate that SBR can't explain", {16000, 1}, {48000, 1}, none, {16000, 1}},
        {"two channels that PS can't explain", {48000, 6}, {48000, 2}, none, {48000, 6}},
        {"implicit SBR", {24000, 2}, {48000, 2}, none, {48000, 2}},
        {"implicit SBR and PS", {24000, 1}, {48000, 2}, none, {48000, 2}},
        {"implicit SBR without PS", {24000, 1}, {48000, 1}, none, {48000, 1}},
        {"signalled SBR, not yet decoded", {24000, 2}, {24000, 2}, sbr, {48000, 2}},
        {"signalled PS", {48000, 1}, {48000, 1}, ps, {48000, 2}},
        {"signalled PS on a stereo core", {24000, 2}, {24000, 2}, ps, {48000, 2}},
        {"signalled SBR, decoded PS", {24000, 1}, {48000, 2}, sbr, {48000, 2}},
    };
    // The bindings go by position, so their order must match the struct's fields.
    for (const auto& [name, core, probed, signalled, output] : cases)
    {
        const AudioShape chosen = ChooseAACOutput(core, probed, signalled);
        EXPECT_EQ(std::pair(chosen.sampleRate, chosen.channels), std::pair(output.sampleRate, output.channels)) << name;
    }
}

TEST(BitrateRules, TheOverallRateIsHeldWithinBounds)
{
    EXPECT_EQ(OverallBitrate(100 * MEGABYTE, 100 * SECOND), 8'000'000);
    // One byte in 100 seconds is far below one bit a second and is raised to the lower bound.
    EXPECT_EQ(OverallBitrate(1, 100 * SECOND), 1024);
    // Turning this size into bits would overflow 64 bits, so the rule has to reach its upper bound
    // without wrapping.
    EXPECT_EQ(OverallBitrate(INT64_MAX, 1), INT32_MAX);
    // Without a duration the rate is unknown: the result is 0, not the lower bound, and nothing is
    // divided by zero.
    EXPECT_EQ(OverallBitrate(MEGABYTE, 0), 0);
}

// Audio gets 256'000 a stream and video shares the rest: 8'000'000 less 3 * 256'000 leaves
// 7'232'000, or 3'616'000 for each of two videos. If that is too little, as with 511'999 for two
// streams, all get equal parts. With only one kind of stream, the leftover is split evenly among
// them and both figures report that share. With nothing left over, fixed defaults apply.
TEST(BitrateRules, StreamsWithoutARateShareWhatIsLeft)
{
    const struct
    {
        int64_t leftOver;
        int videoStreams;
        int audioStreams;
        int64_t video;
        int64_t audio;
    } cases[] = {
        {8'000'000, 1, 1, 7'744'000, 256'000},   {8'000'000, 2, 3, 3'616'000, 256'000},
        {511'999, 1, 1, 255'999, 255'999},       {7'872'000, 1, 0, 7'872'000, 7'872'000},
        {2'000'000, 0, 2, 1'000'000, 1'000'000}, {0, 1, 1, 4'000'000, 256'000},
    };
    for (const auto& [leftOver, videoStreams, audioStreams, video, audio] : cases)
    {
        const BitrateShares shares = ShareBitrate(leftOver, videoStreams, audioStreams);
        EXPECT_EQ(std::pair(shares.video, shares.audio), std::pair(video, audio)) << leftOver;
    }
}

// The cases pit the container's duration against the streams' and against an estimate from size
// and bitrate. An ordinary file keeps the container's value even if the estimate disagrees, while
// the flags for particular formats change whom to believe.
TEST(DurationRules, ChooseWhomToBelieve)
{
    using enum DurationSource;
    // At this rate a megabyte plays for a second.
    constexpr int64_t RATE = 8'000'000;
    // At RATE, the megabytes are also the estimated seconds. The member pointer sets at most one
    // flag, so each case tests a single kind of file.
    const auto file = [](int64_t container, int64_t streams, int64_t megabytes,
                         bool DurationEvidence::* kind = nullptr) {
        DurationEvidence evidence{container, streams, megabytes * MEGABYTE, RATE};
        if (kind)
            evidence.*kind = true;
        return evidence;
    };
    const auto flv = &DurationEvidence::isFLV;
    const auto asf = &DurationEvidence::isASF;
    // Several cases sit on a limit. An FLV of 30 megabytes is still scanned and one of 31 is not.
    // For an ASF of 20 megabytes, estimated at 20 seconds, 25 seconds is accepted and one
    // microsecond more leads to a scan.
    const struct
    {
        const char* name;
        DurationEvidence evidence;
        DurationSource source;
    } cases[] = {
        {"an ordinary file, however far off the estimate", file(10 * SECOND, 9 * SECOND, 99), Container},
        {"no container duration", file(AV_NOPTS_VALUE, 9 * SECOND, 10), Streams},
        {"more than thirty days", file(UNKNOWN_DURATION + 1, 9 * SECOND, 10), Streams},
        {"no duration at all", file(0, UNKNOWN_DURATION, 10), Scan},
        {"no bitrate", {10 * SECOND, 9 * SECOND, MEGABYTE, 0}, Streams},
        {"no bitrate and no size", {10 * SECOND, 9 * SECOND, 0, 0}, Container},
        {"under a second", file(SECOND, SECOND - 1, 1), Scan},
        {"an image", file(40'000, 40'000, 1, &DurationEvidence::isImage), Container},
        {"guesses only", file(10 * SECOND, 10 * SECOND, 10, &DurationEvidence::statesOnlyGuesses), Scan},
        {"named like a VOB", file(10 * SECOND, 10 * SECOND, 10, &DurationEvidence::isNamedVOB), Estimate},
        {"a large FLV", file(60 * SECOND, UNKNOWN_DURATION, 31, flv), Container},
        {"a small FLV", file(60 * SECOND, 60 * SECOND, 30, flv), Scan},
        {"a small ASF, five seconds off", file(25 * SECOND, 25 * SECOND, 20, asf), Container},
        {"a small ASF, further off", file(25 * SECOND + 1, 25 * SECOND, 20, asf), Scan},
        {"a large ASF", file(25 * SECOND, 25 * SECOND, 31, asf), Container},
        {"an estimate out of range", {-INT64_MAX, 9 * SECOND, INT64_MAX, 1}, Streams},
    };
    // In the last case the size in bits exceeds int64_t and the container's duration is negative,
    // so the choice must fall on the streams without overflowing.
    for (const auto& [name, evidence, source] : cases)
        EXPECT_EQ(ChooseDurationSource(evidence), source) << name;
}

// A usable declared rate is returned as it is, and otherwise the inverse of the time base stands
// in. The limit lies between 240.5, which is kept, and 241, which becomes 240. A time base of
// 1/90'000 is therefore cut to 240 too, and where neither value is usable the answer is 25.
TEST(FrameRateRules, ADescriptionGetsAPlausibleRate)
{
    const struct
    {
        AVRational declared;
        AVRational timeBase;
        std::pair<int, int> rate;
    } cases[] = {
        {{30'000, 1001}, {1, 90'000}, {30'000, 1001}},
        {{0, 0}, {1, 30}, {30, 1}},
        {{0, 0}, {1, 90'000}, {240, 1}},
        {{-1, 1}, {0, 1}, {25, 1}},
        {{481, 2}, {1, 1}, {481, 2}},
        {{482, 2}, {1, 1}, {240, 1}},
    };
    for (const auto& [declared, timeBase, rate] : cases)
    {
        const AVRational chosen = ChooseFrameRate(declared, timeBase);
        // Numerator and denominator are compared separately, so a fraction of equal value but
        // other terms would fail.
        EXPECT_EQ(std::pair(chosen.num, chosen.den), rate);
    }
}

// An interval of 37'037 is 27 frames a second, 8 percent above the declared 25, and is left alone;
// 35'714 is 28, or 12 percent, and is corrected. With one packet a field, 50 packets a second are
// just 25 frames.
TEST(FrameRateRules, TheMeterCorrectsOnlyWhatIsClearlyWrong)
{
    const struct
    {
        const char* name;
        FrameRateMeter::Video video;
        int64_t interval;
        std::optional<int> correction;
        // Except in the slow case, the counts fit a meter that stops once the packets span more
        // than half a second: 25 intervals of 20'000 make exactly 500'000, so it takes a 26th
        // interval and thus 27 packets.
        int packetsNeeded;
    } cases[] = {
        {"as declared", {{25, 1}}, 40'000, {}, 14},
        {"eight percent more", {{25, 1}}, 37'037, {}, 15},
        {"twelve percent more", {{25, 1}}, 35'714, 28, 16},
        {"twice as many", {{25, 1}}, 20'000, 50, 27},
        {"one packet a field", {{25, 1}, true}, 20'000, {}, 27},
        {"too slow to judge", {{60, 1}}, 100'000, {}, 52},
        {"nothing declared", {{0, 0}}, 20'000, 50, 27},
    };
    for (const auto& [name, video, interval, correction, packetsNeeded] : cases)
    {
        FrameRateMeter meter;
        int packets = 1;
        // Add returns false once the meter has seen enough, and that last packet is counted too.
        // The cap of 1000 ends the loop if it never does.
        while (packets < 1000 && meter.Add(0, SECOND + packets * interval, video))
            ++packets;
        EXPECT_EQ(meter.GetCorrection(), correction) << name;
        EXPECT_EQ(packets, packetsNeeded) << name;
    }
}

// The same parameters can give different formats: full range selects the J variant only for 8-bit
// HEVC, and matrix 0 means GBR only for HEVC in 4:4:4. An unsupported depth gives NONE.
TEST(PixelFormatRules, FollowTheSequenceParameterSet)
{
    const struct
    {
        uint8_t depth;
        uint8_t chroma;
        bool isFullRange;
        uint8_t matrix;
        AVPixelFormat h264;
        AVPixelFormat hevc;
    } cases[] = {
        {8, 0, false, 1, AV_PIX_FMT_GRAY8, AV_PIX_FMT_GRAY8},
        {8, 1, true, 1, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P},
        {9, 2, true, 0, AV_PIX_FMT_YUV422P9LE, AV_PIX_FMT_YUV422P9LE},
        {10, 3, false, 0, AV_PIX_FMT_YUV444P10LE, AV_PIX_FMT_GBRP10LE},
        {11, 1, false, 1, AV_PIX_FMT_NONE, AV_PIX_FMT_NONE},
        {12, 1, false, 1, AV_PIX_FMT_NONE, AV_PIX_FMT_YUV420P12LE},
        {8, 4, false, 1, AV_PIX_FMT_GRAY8, AV_PIX_FMT_NONE},
    };
    for (const auto& row : cases)
    {
        // A generic lambda, since the two parameter sets are separate types that share these field
        // names. It takes its argument by value and returns the filled copy.
        const auto fill = [&](auto sps) {
            // The bitstream stores the depth less 8, so a row's 10 becomes 2.
            sps.bit_depth_luma_minus8 = row.depth - 8;
            sps.chroma_format_idc = row.chroma;
            sps.vui_parameters_present_flag = true;
            // The presence flags are set because the range and matrix count only where the stream
            // says that it carries them.
            sps.vui.header.video_signal_type_present_flag = true;
            sps.vui.header.video_full_range_flag = row.isFullRange;
            sps.vui.header.colour_description_present_flag = true;
            sps.vui.header.colour_primaries = sps.vui.header.transfer_characteristics = 1;
            sps.vui.header.matrix_coefficients = row.matrix;
            return sps;
        };
        EXPECT_EQ(PixelFormatFromH264SPS(fill(CodecParsers::H264_SPS{})), row.h264);
        EXPECT_EQ(PixelFormatFromHEVCSPS(fill(CodecParsers::HEVC_SPS{})), row.hevc);
    }
}

TEST(TimestampRules, ArithmeticStopsAtTheEndsOfTheRange)
{
    EXPECT_EQ(AddTime(INT64_MAX, 1), INT64_MAX);
    // The lower end is -INT64_MAX, because INT64_MIN is AV_NOPTS_VALUE and a clamped time must not
    // turn into "no timestamp".
    EXPECT_EQ(SubtractTime(-INT64_MAX, 1), -INT64_MAX);
    // INT64_MIN has no positive counterpart in 64 bits, so negating it and adding would overflow.
    EXPECT_EQ(SubtractTime(0, INT64_MIN), INT64_MAX);
    EXPECT_EQ(AddTime(AV_NOPTS_VALUE, 1), AV_NOPTS_VALUE);
    EXPECT_EQ(TimeDistance(-INT64_MAX, INT64_MAX), INT64_MAX);
    EXPECT_EQ(ToStreamTime(5 * SECOND, {1, 90'000}), 450'000);
    // The product with 27'000'000 doesn't fit in 64 bits, so the conversion has to clamp as well.
    EXPECT_EQ(ToStreamTime(INT64_MAX, {1, 27'000'000}), INT64_MAX);
}

TEST(TimestampRules, AWrapIsUndoneInAStreamThatBeganLate)
{
    constexpr int64_t LATE = 8'589'000'000;
    // The counter wraps at 2^33 = 8'589'934'592, which is 934'592 after LATE; the 100 ticks past
    // the wrap make 934'692.
    EXPECT_EQ(UnwrapTimestamp33(LATE, 100) - LATE, 934'692);
    EXPECT_EQ(UnwrapTimestamp33(LATE, LATE + 1), LATE + 1);
    EXPECT_EQ(UnwrapTimestamp33(LATE, AV_NOPTS_VALUE), AV_NOPTS_VALUE);
    // This start is just below half the range, 2^32, so a small timestamp is taken at face value
    // and not as a wrap.
    EXPECT_EQ(UnwrapTimestamp33(4'294'967'295, 100), 100);
    // The start is past half the range, but the time lies only 7'000 ticks before it, far too
    // close for a wrap.
    EXPECT_EQ(UnwrapTimestamp33(4'294'968'000, 4'294'961'000), 4'294'961'000) << "a dts just before the start";
}

// Both ends of a segment are inclusive: 99 belongs to the first and 100 to the second. Past the
// end, the last segment holds; before the first, none does (-1). A position of -1 is unknown and
// keeps the current segment.
TEST(TimelineRules, APacketBelongsToTheSegmentOfItsPosition)
{
    const TimelineSegment segments[] = {{.startPos = 10, .endPos = 99}, {.startPos = 100, .endPos = 200}};
    const struct
    {
        int current;
        int64_t position;
        int found;
    } cases[] = {{0, 99, 0}, {0, 100, 1}, {1, 10, 0}, {0, 999, 1}, {1, 5, -1}, {1, -1, 1}, {-1, 0, 0}};
    for (const auto& [current, position, found] : cases)
        EXPECT_EQ(FindSegment(segments, current, position), found) << position;
}

TEST(TimelineRules, AStreamThatPartOfTheFileLacksFollowsTheVideo)
{
    // Segment times are in 90 kHz ticks, unlike the microseconds used elsewhere here.
    const auto lasting = [](int64_t seconds) { return TimelineSegment{.startPts = 0, .endPts = seconds * 90'000}; };
    Timeline timeline = {
        {0, {lasting(20), lasting(1000)}}, // the video
        {1, {lasting(20), lasting(995)}},  // close enough to be harmonised
        {2, {lasting(1020)}},              // runs on where the picture jumps
        {3, {lasting(1000)}},              // lacks a cell
        {4, {lasting(20), lasting(500)}},  // lacks half of one
    };
    // The figures fit a comparison of total lengths with the video's 1020 seconds: 1015 is near
    // enough and a single segment of 1020 is complete, while 1000 and 520 fall short and are
    // dropped.
    DropPartialStreams(timeline, 0);
    for (const int stream : {0, 1, 2, 3, 4})
        EXPECT_EQ(timeline.contains(stream), stream < 3) << stream;
}

TEST(TimelineRules, AudioMovesWithVideoOfTheSameLength)
{
    // The fields are start and end time, shift, then start and end position. The shifts all
    // differ, so the result shows where each one came from.
    const std::vector<TimelineSegment> video = {{0, 1000, 1, 0, 99}, {0, 1000, 2, 100, 199}, {0, 0, 3, 200, 299}};
    const std::vector<TimelineSegment> audio = {{0, 960, 7, 0, 109}, {0, 950, 8, 110, 209}, {0, 0, 9, 210, 299}};

    Timeline timeline = {{0, audio}, {1, video}};
    HarmoniseTimeline(timeline, 1);
    // An audio length of 960 against 1000 counts as the same and takes the video's shift, while
    // 950 does not and keeps its own. The empty third segment gives nothing to compare, so its 9
    // stays.
    EXPECT_EQ(timeline[0][0].shift, 1);
    EXPECT_EQ(timeline[0][1].shift, 8);
    EXPECT_EQ(timeline[0][2].shift, 9);

    // The audio and video are as before, but a third stream has one segment instead of three.
    // Segments can then no longer be paired by index, so even the audio that matched keeps its
    // shift.
    timeline = {{0, audio}, {1, video}, {2, {audio[0]}}};
    HarmoniseTimeline(timeline, 1);
    EXPECT_EQ(timeline[0][0].shift, 7) << "one stream has another number of segments";
}

} // namespace
} // namespace Ostrel::Test
