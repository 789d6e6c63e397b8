#pragma once

// What a disc's IFO files say about its titles. Times are 90 kHz ticks.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Ostrel::Proc::DVD {

/// A stretch of a title within which timestamps run on. Sectors count from the start of the title set's VOB files.
struct Cell
{
    int64_t firstSector = 0;
    int64_t lastSector = 0;
    int64_t duration = 0;

    /// Its sectors alternate with those of other angles or other cuts.
    bool interleaved = false;
};

struct Track
{
    /// The number of the stream that carries the track; unset when the title doesn't use the track.
    std::optional<int> stream;

    /// Two letters of ISO 639, the first in the high byte; 0 when the disc names none.
    uint16_t language = 0;
};

struct AudioTrack : Track
{
    int channels = 0;
    int sampleRate = 0;
};

struct Title
{
    int titleSet = 0;
    int numberInSet = 0;
    int chapterCount = 0;
    int64_t duration = 0;

    /// Those of the first angle, in playing order. They end where the title's IFO file is damaged.
    std::vector<Cell> cells;

    std::vector<AudioTrack> audioTracks;
    std::vector<Track> subtitleTracks;
};

/// The IFO file of a title set, or for 0 that of the disc as a whole. Empty when it can't be read.
using IFOLoader = std::function<std::vector<uint8_t>(int titleSet)>;

/// All titles in the order of their numbers. Empty when the disc's table of titles can't be read.
std::vector<Title> ReadTitles(const IFOLoader& load);

} // namespace Ostrel::Proc::DVD
