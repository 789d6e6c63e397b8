#pragma once

// The sectors of a VOB file. Each holds one pack of an MPEG program stream (ISO/IEC 13818-1 2.5.3).

#include <cstdint>
#include <optional>
#include <span>

namespace Ostrel::Proc::DVD {

constexpr int64_t SECTOR_SIZE = 2048;

/// Times in this namespace are ticks of the MPEG system clock.
constexpr int64_t TICKS_PER_SECOND = 90'000;

using Sector = std::span<uint8_t, SECTOR_SIZE>;

/// The sector with that index in a buffer of whole sectors.
inline Sector GetSector(std::span<uint8_t> sectors, int64_t index)
{
    return sectors.subspan(index * SECTOR_SIZE).first<SECTOR_SIZE>();
}

/// A time code of the disc: hours, minutes, seconds and frames in BCD, with the frame rate above the frames.
int64_t TimeCodeToTicks(uint8_t hours, uint8_t minutes, uint8_t seconds, uint8_t rateAndFrames);

/// A time code whose frame rate bits are those of neither PAL nor NTSC has been left blank.
bool HasFrameRate(uint8_t rateAndFrames);

/// What the navigation pack at the head of a video object unit (about half a second of a title) tells.
struct NavigationPack
{
    /// The timestamp of the unit's first picture. Unset in a pack that no authoring tool has filled in.
    std::optional<int64_t> startPts;

    /// Since the start of the cell, to the frame. Unset where the time code bears no frame rate.
    std::optional<int64_t> elapsedTime;

    /// Where cells are interleaved: the last sector of this cell's present run, and the first of its
    /// next run, both counted from this pack.
    int64_t runEnd = 0;
    int64_t nextRun = 0;
};

/// Empty for any other sector.
std::optional<NavigationPack> ReadNavigationPack(Sector sector);

bool IsScrambled(Sector sector);

/// The earliest pts of the video packets that begin in the sector, if any has one.
std::optional<int64_t> FindEarliestVideoPts(Sector sector);

/// Turns navigation data into padding of the same size, and adds `shift` to every timestamp.
void PrepareForDemuxer(Sector sector, int64_t shift);

/// Adds `shift` to every timestamp of the pack's packets, and leaves navigation data as it is.
void ShiftPackTimestamps(Sector sector, int64_t shift);

} // namespace Ostrel::Proc::DVD
