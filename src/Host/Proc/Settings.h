#pragma once

#include <cstdint>
#include <string>

namespace Ostrel::Proc {

struct SettingsParser
{
    /// Which stream gives the input its duration when the container's own can't be trusted.
    enum class DurationChoice : int32_t
    {
        Shortest = 0,
        Longest = 1,
    };

    /// What IParser::GetStreamDuration answers.
    enum class StreamDurationMode : int32_t
    {
        Container = 0,
        Shortest = 1,
        Longest = 2,
        Own = 3,
    };

    struct FrameRate
    {
        int64_t num = 25;
        int64_t den = 1;
    };

    DurationChoice m_durationChoice = DurationChoice::Longest;
    StreamDurationMode m_streamDurationMode = StreamDurationMode::Own;

    /// The character set of a subtitle file; empty to have it detected.
    std::string m_subtitleCharset;

    /// For a raw elementary video stream that is opened through its format's creator.
    FrameRate m_rawFrameRate;
};

} // namespace Ostrel::Proc
