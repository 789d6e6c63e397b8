#pragma once

#include "Host/DVD/DiscFile.h"
#include "Host/DVD/Title.h"

namespace Ostrel::Proc::DVD {

/// The cells of a title as one program stream that a demuxer can read and seek in.
///
/// Navigation packs come as padding. Each cell's timestamps, which may start anywhere, are moved to
/// the cell's place in the title, provided that its navigation packs tell where they start.
/// Positions are bytes of this stream, and times are 90 kHz ticks since the start of the title.
class TitleStream
{
public:
    /// The timestamp that stands for time 0, so that what is decoded before the first picture stays positive.
    static constexpr int64_t TIMESTAMP_ORIGIN = 10 * TICKS_PER_SECOND;

    /// The stream ends early where the files do.
    TitleStream(const Title& title, DiscFile objects);

    int64_t GetSize() const { return m_sectorCount * SECTOR_SIZE; }
    int64_t GetPosition() const { return m_position; }

    /// Returns the number of bytes read: 0 at the end and after an error. One call delivers from one
    /// video object unit only, so that a reader that reads ahead doesn't take the time with it.
    size_t Read(std::span<uint8_t> buffer);

    /// The position must not be negative.
    void Seek(int64_t position);

    /// The start of the unit that was read from last or, after a seek, will be read from next.
    int64_t GetTime() { return GetCurrentUnit().time; }

    /// That unit's timestamps are known to count from TIMESTAMP_ORIGIN.
    bool HasTitleTimestamps() { return GetCurrentUnit().hasTitleTimestamps; }

    /// The position of the unit that holds the given position or time; of the last unit for one past the end.
    int64_t FindUnitByPosition(int64_t position);
    int64_t FindUnitByTime(int64_t time);

    bool HasReadScrambledSectors() const { return m_hasReadScrambledSectors; }

private:
    struct PlacedCell
    {
        int64_t start = 0; // in sectors of the stream
        int64_t sectorCount = 0;
        int64_t startTime = 0;
        int64_t duration = 0;
        int64_t timestampShift = 0;
        bool isShiftKnown = false; // else it is that of the cell before
    };

    // Sectors of one cell that follow each other on the disc too.
    struct Run
    {
        int64_t start = 0; // in sectors of the stream
        int64_t sectorCount = 0;
        int64_t discSector = 0;
        size_t cell = 0;
    };

    struct Unit
    {
        int64_t start = 0; // in sectors of the stream
        int64_t time = 0;
        bool hasTitleTimestamps = false;
    };

    std::optional<int64_t> FindTimestampShift(const Cell& cell, int64_t startTime);
    std::optional<int64_t> FindFirstPicturePts(const Cell& cell);
    void AddRuns(const Cell& cell);
    const Run& FindRun(int64_t sector) const;
    Unit DescribeUnit(const Run& run, int64_t sector, const NavigationPack& pack) const;
    Unit FindUnit(int64_t sector);
    const Unit& GetCurrentUnit();
    int64_t ReadSectors(int64_t first, std::span<uint8_t> sectors);

    DiscFile m_objects;
    std::vector<PlacedCell> m_cells;
    std::vector<Run> m_runs;
    int64_t m_sectorCount = 0;
    int64_t m_position = 0;
    std::optional<Unit> m_currentUnit; // looked up on demand after a seek
    bool m_hasReadScrambledSectors = false;
};

} // namespace Ostrel::Proc::DVD
