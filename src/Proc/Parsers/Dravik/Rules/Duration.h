#pragma once

// Whom to believe about an input's duration. Durations are microseconds.

#include <cstdint>

namespace Ostrel::Proc {

/// Thirty days: a duration that is still to be found. Nothing longer is believed.
constexpr int64_t UNKNOWN_DURATION = 2'592'000'000'000;

struct DurationEvidence
{
    int64_t container = 0;              ///< what the container states
    int64_t streams = UNKNOWN_DURATION; ///< what the chosen stream states
    int64_t fileSize = 0;               ///< 0 when unknown
    int64_t bitrate = 0;                ///< of all streams together, stated or guessed
    bool statesOnlyGuesses = false;     ///< the format has no duration of its own, so FFmpeg estimated both
    bool isFLV = false;
    bool isASF = false;
    bool isImage = false;
    bool isNamedVOB = false;

    /// How long the file plays at that bitrate; 0 without one.
    int64_t Estimate() const;
};

enum class DurationSource
{
    Container,
    Streams,
    Estimate,
    Scan, ///< read the whole input and measure
};

DurationSource ChooseDurationSource(const DurationEvidence& evidence);

} // namespace Ostrel::Proc
