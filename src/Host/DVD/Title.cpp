// The IFO tables are read here because libdvdread 6.1 corrupts the heap on some damaged ones.

#include "Host/DVD/Title.h"

#include "Host/Core/Exception.h"
#include "Host/DVD/Sector.h"

#include <glog/logging.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

namespace Ostrel::Proc::DVD {

namespace {

// The limits of DVD-Video.
constexpr size_t MAX_TITLES = 99;
constexpr size_t MAX_CHAPTERS = 999;
constexpr size_t MAX_AUDIO_TRACKS = 8;
constexpr size_t MAX_SUBTITLE_TRACKS = 32;

// More only where a title plays the same cells over and over.
constexpr size_t MAX_CELLS = 10'000;

// Offsets of fields, by the record that holds them.
namespace Manager {
constexpr size_t TITLE_TABLE = 0xC4;
}
namespace TitleEntry {
constexpr size_t CHAPTER_COUNT = 2, TITLE_SET = 6, NUMBER_IN_SET = 7, SIZE = 12;
}
namespace TitleSet {
constexpr size_t CHAPTER_TABLE = 0xC8, CHAIN_TABLE = 0xCC, VIDEO = 0x200;
constexpr size_t AUDIO_COUNT = 0x203, AUDIO = 0x204, AUDIO_SIZE = 8;
constexpr size_t SUBTITLE_COUNT = 0x255, SUBTITLES = 0x256, SUBTITLE_SIZE = 6;
} // namespace TitleSet
namespace ChapterEntry {
constexpr size_t CHAIN = 0, PROGRAM = 2, SIZE = 4;
}
namespace ChainEntry {
constexpr size_t OFFSET = 4, SIZE = 8;
}
namespace Chain {
constexpr size_t PROGRAM_COUNT = 2, CELL_COUNT = 3, DURATION = 4, AUDIO_STREAMS = 0x0C, SUBTITLE_STREAMS = 0x1C;
constexpr size_t PROGRAM_MAP = 0xE6, CELLS = 0xE8;
} // namespace Chain
namespace CellEntry {
constexpr size_t CATEGORY = 0, DURATION = 4, FIRST_SECTOR = 8, LAST_SECTOR = 20, SIZE = 24;
}

class DamagedIFO : public Exception
{};

/// The bytes from the start of a record to the end of its file. Whatever lies beyond raises DamagedIFO.
class Record
{
public:
    explicit Record(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    Record At(size_t offset) const
    {
        if (offset >= m_bytes.size())
            Raise<DamagedIFO>("A record lies outside its IFO file");
        return Record(m_bytes.subspan(offset));
    }

    uint8_t U8(size_t offset) const { return At(offset).m_bytes[0]; }
    uint16_t U16(size_t offset) const { return U8(offset) << 8 | U8(offset + 1); }
    uint32_t U32(size_t offset) const { return uint32_t{U16(offset)} << 16 | U16(offset + 2); }

    /// The record whose sector number stands in that field of the file's header.
    Record AtSector(size_t field) const { return At(U32(field) * SECTOR_SIZE); }

    /// A table begins with the number of its entries, which count from 1 and follow an 8-byte header.
    size_t GetEntryCount() const { return U16(0); }
    Record GetEntry(size_t number, size_t entrySize) const
    {
        if (number < 1 || number > GetEntryCount())
            Raise<DamagedIFO>("An IFO table lacks an entry");
        return At(8 + (number - 1) * entrySize);
    }

private:
    std::span<const uint8_t> m_bytes;
};

Record OpenIFO(std::span<const uint8_t> file, std::string_view identifier)
{
    if (file.size() < identifier.size() || !std::ranges::equal(file.first(identifier.size()), identifier))
        Raise<DamagedIFO>("An IFO file is missing, or is none");
    return Record(file);
}

uint16_t ReadLanguage(const Record& attributes, bool isPresent)
{
    const auto isLetter = [](int byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); };
    return isPresent && isLetter(attributes.U8(2)) && isLetter(attributes.U8(3)) ? attributes.U16(2) : 0;
}

std::vector<AudioTrack> ReadAudioTracks(const Record& titleSet, const Record& chain)
{
    std::vector<AudioTrack> tracks(std::min<size_t>(titleSet.U8(TitleSet::AUDIO_COUNT), MAX_AUDIO_TRACKS));
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const Record attributes = titleSet.At(TitleSet::AUDIO + i * TitleSet::AUDIO_SIZE);
        const Record control = chain.At(Chain::AUDIO_STREAMS + i * sizeof(uint16_t));
        if (control.U8(0) >> 7)
            tracks[i].stream = control.U8(0) & 7;
        tracks[i].language = ReadLanguage(attributes, (attributes.U8(0) >> 2 & 3) == 1);
        tracks[i].sampleRate = (attributes.U8(1) >> 4 & 3) == 1 ? 96'000 : 48'000;
        tracks[i].channels = (attributes.U8(1) & 7) + 1;
    }
    return tracks;
}

// A track has one stream for a 4:3 picture, or up to three for the ways to show a 16:9 one: the wide one counts.
std::vector<Track> ReadSubtitleTracks(const Record& titleSet, const Record& chain)
{
    const bool isWide = (titleSet.U8(TitleSet::VIDEO) >> 2 & 3) != 0;
    std::vector<Track> tracks(std::min<size_t>(titleSet.U8(TitleSet::SUBTITLE_COUNT), MAX_SUBTITLE_TRACKS));
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const Record attributes = titleSet.At(TitleSet::SUBTITLES + i * TitleSet::SUBTITLE_SIZE);
        const Record control = chain.At(Chain::SUBTITLE_STREAMS + i * sizeof(uint32_t));
        if (control.U8(0) >> 7)
            tracks[i].stream = control.U8(isWide ? 1 : 0) & 0x1F;
        tracks[i].language = ReadLanguage(attributes, (attributes.U8(0) & 3) == 1);
    }
    return tracks;
}

// The angles of a scene are a block of cells, of which only the first is played.
bool IsFurtherAngle(const Record& cell)
{
    constexpr int FIRST_OF_BLOCK = 1;
    constexpr int ANGLE_BLOCK = 1;
    const uint8_t category = cell.U8(CellEntry::CATEGORY);
    return category >> 6 > FIRST_OF_BLOCK && (category >> 4 & 3) == ANGLE_BLOCK;
}

int64_t ReadDuration(const Record& time)
{
    return TimeCodeToTicks(time.U8(0), time.U8(1), time.U8(2), time.U8(3));
}

Cell ReadCell(const Record& cell)
{
    constexpr uint8_t INTERLEAVED = 0x04;
    return {.firstSector = cell.U32(CellEntry::FIRST_SECTOR),
            .lastSector = cell.U32(CellEntry::LAST_SECTOR),
            .duration = ReadDuration(cell.At(CellEntry::DURATION)),
            .interleaved = (cell.U8(CellEntry::CATEGORY) & INTERLEAVED) != 0};
}

void AddCells(Title& title, const Record& chain, size_t firstProgram)
{
    // A chain may consist of commands alone.
    if (firstProgram < 1 || firstProgram > chain.U8(Chain::PROGRAM_COUNT))
        return;

    const size_t firstCell = std::max<size_t>(chain.At(chain.U16(Chain::PROGRAM_MAP)).U8(firstProgram - 1), 1);
    const Record cells = chain.At(chain.U16(Chain::CELLS));
    int64_t played = 0;
    for (size_t number = firstCell; number <= chain.U8(Chain::CELL_COUNT) && title.cells.size() < MAX_CELLS; ++number)
    {
        const Record entry = cells.At((number - 1) * CellEntry::SIZE);
        const Cell cell = ReadCell(entry);
        if (IsFurtherAngle(entry) || cell.lastSector < cell.firstSector)
            continue;
        title.cells.push_back(cell);
        played += cell.duration;
    }

    // The chain's own figure is what players show; its cells are rounded one by one. It is no good where
    // the title enters the chain midway.
    const int64_t stated = ReadDuration(chain.At(Chain::DURATION));
    title.duration += std::abs(stated - played) < TICKS_PER_SECOND / 2 ? stated : played;
}

// A title plays the program chains that its chapters name, each once. Most titles have a single one.
void AddChains(Title& title, const Record& titleSet)
{
    const Record chapterTable = titleSet.AtSector(TitleSet::CHAPTER_TABLE);
    const Record chainTable = titleSet.AtSector(TitleSet::CHAIN_TABLE);
    const Record chapters = chapterTable.At(chapterTable.GetEntry(title.numberInSet, sizeof(uint32_t)).U32(0));

    std::set<size_t> played;
    for (size_t i = 0; i < std::min<size_t>(title.chapterCount, MAX_CHAPTERS); ++i)
    {
        const Record chapter = chapters.At(i * ChapterEntry::SIZE);
        const size_t number = chapter.U16(ChapterEntry::CHAIN);
        if (!played.insert(number).second)
            continue;

        const Record chain = chainTable.At(chainTable.GetEntry(number, ChainEntry::SIZE).U32(ChainEntry::OFFSET));
        if (title.cells.empty())
        {
            title.audioTracks = ReadAudioTracks(titleSet, chain);
            title.subtitleTracks = ReadSubtitleTracks(titleSet, chain);
        }
        AddCells(title, chain, chapter.U16(ChapterEntry::PROGRAM));
    }
}

// What was read up to the damage stands.
template <class Action>
void ReadUntilDamage(Action read)
{
    try
    {
        read();
    }
    catch (const DamagedIFO& exception)
    {
        LOG(WARNING) << GetDescription(exception);
    }
}

void ListTitles(std::vector<Title>& titles, const Record& manager)
{
    const Record table = manager.AtSector(Manager::TITLE_TABLE);
    for (size_t number = 1; number <= std::min(table.GetEntryCount(), MAX_TITLES); ++number)
    {
        const Record entry = table.GetEntry(number, TitleEntry::SIZE);
        Title title;
        title.titleSet = entry.U8(TitleEntry::TITLE_SET);
        title.numberInSet = entry.U8(TitleEntry::NUMBER_IN_SET);
        title.chapterCount = entry.U16(TitleEntry::CHAPTER_COUNT);
        titles.push_back(std::move(title));
    }
}

} // namespace

std::vector<Title> ReadTitles(const IFOLoader& load)
{
    std::vector<Title> titles;
    int loaded = 0;
    std::vector<uint8_t> file = load(loaded);
    ReadUntilDamage([&] { ListTitles(titles, OpenIFO(file, "DVDVIDEO-VMG")); });

    for (Title& title : titles)
    {
        if (std::exchange(loaded, title.titleSet) != title.titleSet)
            file = load(title.titleSet);
        ReadUntilDamage([&] { AddChains(title, OpenIFO(file, "DVDVIDEO-VTS")); });
    }
    return titles;
}

} // namespace Ostrel::Proc::DVD
