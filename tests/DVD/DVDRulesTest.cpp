#include "Proc/Parsers/Dravik/DVDPath.h"
#include "Proc/Parsers/Dravik/TitleClock.h"

#include <gtest/gtest.h>

namespace Ostrel::Proc {
namespace {

TEST(DVDPath, IsTakenApart)
{
    // A result reads folder|root|title. The title is 0 unless its number lies in 1 to 100;
    // 4294967297 is 2^32 + 1 and would pass as 1 if cut to 32 bits. One final separator is
    // dropped, and the root also loses a last VIDEO_TS component, in upper or lower case, if a
    // folder remains before it. With the 14 characters before the zeros, a path of 2054 characters
    // is accepted and one of 2055 refused.
    const std::pair<std::string, std::string> cases[] = {
        {"dvd://a/b:title=1", "a/b|a/b|1"},
        {"before dvd://a:title=100", "a|a|100"},
        {"dvd://a", "a|a|0"},
        {"dvd://a:title=", "a|a|0"},
        {"dvd://a:title=101", "a|a|0"},
        {"dvd://a:title=-1", "a|a|0"},
        {"dvd://a:title=x", "a|a|0"},
        {"dvd://a:title=4294967297", "a|a|0"},
        {"dvd://a:title= +007x", "a|a|7"},
        {"dvd://a:title=3:title=4", "a|a|3"},
        {"dvd://a//:title=1", "a/|a/|1"},
        {"dvd://a\\Video_TS\\", "a\\Video_TS|a|0"},
        {"dvd://a/video_ts//", "a/video_ts/|a|0"},
        {"dvd://a/my_video_ts", "a/my_video_ts|a/my_video_ts|0"},
        {"dvd://VIDEO_TS", "VIDEO_TS|VIDEO_TS|0"},
        {"dvd:///VIDEO_TS", "/VIDEO_TS|/VIDEO_TS|0"},
        {"a:title=1", "refused"},
        {"dvd://", "refused"},
        {"dvd://:title=1", "refused"},
        {"dvd://a:title=" + std::string(2040, '0'), "a|a|0"},
        {"dvd://a:title=" + std::string(2041, '0'), "refused"},
    };
    for (const auto& [path, expected] : cases)
    {
        const auto parts = ParseDVDPath(path);
        EXPECT_EQ(parts ? parts->folder + '|' + parts->root + '|' + std::to_string(parts->title) : "refused", expected)
            << path;
    }
}

TEST(TitleClock, MakesTimesRunOn)
{
    constexpr AVMediaType TYPES[] = {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_SUBTITLE};
    constexpr int VIDEO = 0, AUDIO = 1, SUBTITLE = 2;
    constexpr int64_t DURATION = 3600;
    // The dts must move by the same amount as the pts, so this gap has to survive the retiming.
    constexpr int64_t DECODING_LEAD = 100;

    struct Step
    {
        int stream;
        int64_t pts;
        int64_t navigationTime;
        int64_t expectedPts;
        std::optional<int64_t> origin = std::nullopt;
    };
    // Times are 90 kHz ticks. Without an origin, a video time leaps if it repeats, steps back, or
    // lies 270,000 ticks (3 s) or more past the end of the packet before: after 0 with duration
    // 3600, 273,600 is joined on at 3600, while 273,599 stands. If the navigation time leaps as
    // well, the packet takes that time instead. A known origin is simply subtracted, 9500 - 9000 =
    // 500, unless the unit itself has leapt.
    const std::pair<const char*, std::vector<Step>> cases[] = {
        {"anchored on the navigation", {{VIDEO, 50'000, 900, 900}, {AUDIO, 50'100, 0, 1000}}},
        {"a leap of the stream alone",
         {{AUDIO, 1000, 0, 0}, {AUDIO, 454'600, 269'999, 3600}, {VIDEO, 454'700, 0, 3700}}},
        {"a leap back", {{VIDEO, 900'000, 0, 0}, {VIDEO, 0, 3000, 3600}}},
        {"a leap of both", {{AUDIO, 1000, 0, 0}, {AUDIO, 454'600, 900'000, 900'000}}},
        {"just a leap", {{VIDEO, 0, 0, 0}, {VIDEO, 273'600, 0, 3600}}},
        {"just none", {{VIDEO, 0, 0, 0}, {VIDEO, 273'599, 0, 273'599}}},
        {"only the reference stream leaps", {{VIDEO, 0, 0, 0}, {AUDIO, 900'000, 0, 900'000}}},
        {"subtitles never leap", {{SUBTITLE, 5000, 0, 5000}, {SUBTITLE, 900'000, 0, 900'000}}},
        {"a repeated time", {{VIDEO, 1000, 1000, 1000}, {VIDEO, 1000, 1000, 4600}}},
        {"a known origin is exact", {{VIDEO, 9500, 0, 500, 9000}, {VIDEO, 459'000, 450'000, 450'000, 9000}}},
        {"and outlasts a wrong time", {{VIDEO, 0, 0, 0, 0}, {VIDEO, 900'000, 0, 3600, 0}, {VIDEO, 7200, 0, 7200, 0}}},
        {"and serves subtitles", {{SUBTITLE, 9500, 0, 500, 9000}, {VIDEO, 9600, 0, 600, 9000}}},
        {"a unit that leaps back alone",
         {{VIDEO, 450'000, 450'000, 450'000, 0},
          {AUDIO, 450'100, 450'000, 450'100, 0},
          {AUDIO, 3700, 495'000, 453'700, 0},
          {VIDEO, 3600, 495'000, 453'600, 0},
          {AUDIO, 7300, 495'000, 457'300, 0},
          {VIDEO, 457'200, 540'000, 457'200, 0},
          {AUDIO, 460'900, 540'000, 460'900, 0}}},
        {"a seek into it", {{VIDEO, 0, 450'000, 450'000, 0}, {AUDIO, 100, 450'000, 450'100, 0}}},
        {"a seek far into a long unit", {{VIDEO, 630'000, 0, 630'000, 0}}},
        {"a stream that resumes on time",
         {{VIDEO, 0, 0, 0, 0}, {AUDIO, 0, 0, 0, 0}, {VIDEO, 3600, 0, 3600, 0}, {AUDIO, 450'000, 450'000, 450'000, 0}}},
    };
    for (const auto& [name, steps] : cases)
    {
        // Offsets learned in one case would shift the next, so a clock serves one case and all its
        // steps.
        TitleClock clock;
        for (const Step& step : steps)
        {
            AVPacket packet{};
            packet.stream_index = step.stream;
            packet.pts = step.pts;
            packet.dts = step.pts - DECODING_LEAD;
            packet.duration = DURATION;
            clock.Retime(packet, TYPES[step.stream], {step.navigationTime, step.origin});
            EXPECT_EQ(packet.pts, step.expectedPts) << name;
            EXPECT_EQ(packet.dts, step.expectedPts - DECODING_LEAD) << name;
        }
    }
}

} // namespace
} // namespace Ostrel::Proc
