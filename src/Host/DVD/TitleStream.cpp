#include "Host/DVD/TitleStream.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace Ostrel::Proc::DVD {

namespace {

// A unit lasts 1.2 s at most, and a disc delivers 10.08 Mbit/s at most.
constexpr int64_t MAX_UNIT_SECTORS = 1024;

// Far more than a disc has room for, unless its IFO file has it play the same sectors over and over.
constexpr size_t MAX_RUNS = 100'000;

// The disc's time codes are rounded to frames, and film on NTSC discs doesn't keep to frames.
constexpr int64_t TIME_CODE_TOLERANCE = TICKS_PER_SECOND / 10;

// Some authoring tools are careless with the time that has elapsed in a cell.
constexpr int64_t ELAPSED_TIME_TOLERANCE = 2 * TICKS_PER_SECOND;

} // namespace

TitleStream::TitleStream(const Title& title, DiscFile objects) : m_objects(std::move(objects))
{
    int64_t time = 0;
    for (const Cell& cell : title.cells)
    {
        if (cell.firstSector >= m_objects.GetSectorCount() || m_runs.size() >= MAX_RUNS)
            break;
        const int64_t start = m_sectorCount;
        AddRuns(cell);
        const auto shift = FindTimestampShift(cell, time);
        const int64_t previous = m_cells.empty() ? TIMESTAMP_ORIGIN : m_cells.back().timestampShift;
        m_cells.push_back(
            {start, m_sectorCount - start, time, cell.duration, shift.value_or(previous), shift.has_value()});
        time += cell.duration;
    }
}

// A cell whose timestamps go on from those of the cell before keeps that cell's shift to the tick.
std::optional<int64_t> TitleStream::FindTimestampShift(const Cell& cell, int64_t startTime)
{
    const auto pack = m_objects.ReadNavigationPack(cell.firstSector);
    if (!pack)
        return std::nullopt;
    // A pack that keeps its time code alone still starts a unit, whose pictures tell where the
    // timestamps start. An empty one, as plain multiplexers leave it, vouches for nothing.
    const auto startPts = pack->startPts      ? pack->startPts
                          : pack->elapsedTime ? FindFirstPicturePts(cell)
                                              : std::nullopt;
    if (!startPts)
        return std::nullopt;
    const int64_t shift = TIMESTAMP_ORIGIN + startTime - *startPts;
    const bool goesOn = !m_cells.empty() && std::abs(shift - m_cells.back().timestampShift) < TIME_CODE_TOLERANCE;
    return goesOn ? m_cells.back().timestampShift : shift;
}

// Where the units' start times are blank, the cell's first unit shows its first picture earliest.
std::optional<int64_t> TitleStream::FindFirstPicturePts(const Cell& cell)
{
    std::optional<int64_t> earliest;
    std::array<uint8_t, SECTOR_SIZE> buffer;
    const int64_t end = std::min(cell.lastSector + 1, cell.firstSector + MAX_UNIT_SECTORS);
    for (int64_t sector = cell.firstSector + 1; sector < end && m_objects.Read(sector, buffer) == 1; ++sector)
    {
        if (ReadNavigationPack(buffer))
            break;
        if (const auto pts = FindEarliestVideoPts(buffer))
            earliest = std::min(earliest.value_or(*pts), *pts);
    }
    return earliest;
}

void TitleStream::AddRuns(const Cell& cell)
{
    const int64_t end = std::min(cell.lastSector + 1, m_objects.GetSectorCount());
    for (int64_t sector = cell.firstSector; sector < end && m_runs.size() < MAX_RUNS;)
    {
        int64_t count = end - sector;
        int64_t step = count;
        const auto pack = cell.interleaved ? m_objects.ReadNavigationPack(sector) : std::nullopt;
        if (pack && pack->runEnd > 0)
        {
            count = std::min(pack->runEnd + 1, count);
            step = std::max(pack->nextRun, count); // the last run points far beyond the cell
        }
        m_runs.push_back({m_sectorCount, count, sector, m_cells.size()});
        m_sectorCount += count;
        sector += step;
    }
}

const TitleStream::Run& TitleStream::FindRun(int64_t sector) const
{
    return *std::prev(std::ranges::upper_bound(m_runs, sector, {}, &Run::start));
}

TitleStream::Unit TitleStream::DescribeUnit(const Run& run, int64_t sector, const NavigationPack& pack) const
{
    const PlacedCell& cell = m_cells[run.cell];
    const auto byTimeCode = pack.elapsedTime ? std::optional(cell.startTime + *pack.elapsedTime) : std::nullopt;
    if (pack.startPts)
    {
        const int64_t byTimestamp = *pack.startPts + cell.timestampShift - TIMESTAMP_ORIGIN;
        if (byTimeCode ? std::abs(byTimestamp - *byTimeCode) < ELAPSED_TIME_TOLERANCE : cell.isShiftKnown)
            return {sector, byTimestamp, true};
    }

    // Some packs keep the time code alone, and some nothing at all.
    const int64_t bySector = cell.startTime + cell.duration * (sector - cell.start) / cell.sectorCount;
    return {sector, byTimeCode.value_or(bySector), !pack.startPts && cell.isShiftKnown};
}

// Walks back to the nearest navigation pack. Without one, the sector is a unit of its own.
TitleStream::Unit TitleStream::FindUnit(int64_t sector)
{
    if (m_sectorCount == 0)
        return {};
    sector = std::clamp<int64_t>(sector, 0, m_sectorCount - 1);
    const Run& run = FindRun(sector);
    for (int64_t candidate = sector; candidate >= std::max(run.start, sector - MAX_UNIT_SECTORS); --candidate)
        if (const auto pack = m_objects.ReadNavigationPack(run.discSector + candidate - run.start))
            return DescribeUnit(run, candidate, *pack);
    return DescribeUnit(run, sector, {});
}

const TitleStream::Unit& TitleStream::GetCurrentUnit()
{
    if (!m_currentUnit)
        m_currentUnit = FindUnit(m_position / SECTOR_SIZE);
    return *m_currentUnit;
}

int64_t TitleStream::FindUnitByPosition(int64_t position)
{
    return FindUnit(position / SECTOR_SIZE).start * SECTOR_SIZE;
}

int64_t TitleStream::FindUnitByTime(int64_t time)
{
    // The unit wanted is `found`, or one that starts from `low` on and before `high`.
    int64_t found = 0;
    for (int64_t low = 0, high = m_sectorCount; low < high;)
    {
        const int64_t middle = low + (high - low) / 2;
        const Unit unit = FindUnit(middle);
        if (unit.time <= time)
        {
            found = unit.start;
            low = middle + 1;
        }
        else
        {
            high = unit.start;
        }
    }
    return found * SECTOR_SIZE;
}

void TitleStream::Seek(int64_t position)
{
    m_position = position;
    m_currentUnit.reset();
}

size_t TitleStream::Read(std::span<uint8_t> buffer)
{
    if (m_position >= GetSize())
        return 0;

    const int64_t first = m_position / SECTOR_SIZE;
    const int64_t skip = m_position % SECTOR_SIZE;
    int64_t size = 0;
    if (skip == 0 && buffer.size() >= SECTOR_SIZE)
    {
        size = ReadSectors(first, buffer) * SECTOR_SIZE;
    }
    else if (std::array<uint8_t, SECTOR_SIZE> sector; ReadSectors(first, sector) == 1)
    {
        size = std::min(SECTOR_SIZE - skip, std::ssize(buffer));
        std::copy_n(sector.begin() + skip, size, buffer.begin());
    }
    m_position += size;
    return size;
}

int64_t TitleStream::ReadSectors(int64_t first, std::span<uint8_t> sectors)
{
    const Run& run = FindRun(first);
    const int64_t wanted = std::min(std::ssize(sectors) / SECTOR_SIZE, run.start + run.sectorCount - first);
    const int64_t count = m_objects.Read(run.discSector + first - run.start, sectors.first(wanted * SECTOR_SIZE));
    for (int64_t i = 0; i < count; ++i)
    {
        const Sector sector = GetSector(sectors, i);
        if (const auto pack = ReadNavigationPack(sector))
        {
            if (i > 0)
                return i;
            m_currentUnit = DescribeUnit(run, first, *pack);
        }
        m_hasReadScrambledSectors |= IsScrambled(sector);
        PrepareForDemuxer(sector, m_cells[run.cell].timestampShift);
    }
    return count;
}

} // namespace Ostrel::Proc::DVD
