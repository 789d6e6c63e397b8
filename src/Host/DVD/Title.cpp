#include "Host/DVD/Title.h"

#include "Host/DVD/Sector.h"

#include <dvdread/ifo_read.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <span>

namespace Ostrel::Proc::DVD {

namespace {

// The limits of DVD-Video.
constexpr size_t MAX_TITLES = 99;
constexpr size_t MAX_CHAPTERS = 999;

struct IFODeleter
{
    void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};

using IFOPtr = std::unique_ptr<ifo_handle_t, IFODeleter>;

// libdvdread leaves a table null when its offset is 0, whatever its count says.
template <class Entry>
std::span<const Entry> Table(const Entry* entries, size_t count, size_t limit = SIZE_MAX)
{
    return {entries, entries ? std::min(count, limit) : 0};
}

// The disc numbers everything from 1. Null for a number that the table lacks.
template <class Entry>
const Entry* Find(std::span<const Entry> table, size_t number)
{
    return number >= 1 && number <= table.size() ? &table[number - 1] : nullptr;
}

// Only the tables that are needed: a fault in a menu must not cost the titles.
IFOPtr OpenTitleSet(dvd_reader_t* reader, int number)
{
    IFOPtr ifo(ifoOpenVTSI(reader, number));
    return ifo && ifoRead_VTS_PTT_SRPT(ifo.get()) && ifoRead_PGCIT(ifo.get()) ? std::move(ifo) : nullptr;
}

uint16_t ValidLanguage(bool isPresent, uint16_t code)
{
    const auto isLetter = [](int byte) { return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'); };
    return isPresent && isLetter(code >> 8) && isLetter(code & 0xFF) ? code : 0;
}

void AddAudioTracks(Title& title, const vtsi_mat_t& titleSet, const pgc_t& chain)
{
    const size_t count = std::min<size_t>(titleSet.nr_of_vts_audio_streams, std::size(titleSet.vts_audio_attr));
    for (size_t i = 0; i < count; ++i)
    {
        const audio_attr_t attributes = titleSet.vts_audio_attr[i];
        const uint16_t control = chain.audio_control[i];

        AudioTrack& track = title.audioTracks.emplace_back();
        if (control >> 15)
            track.stream = control >> 8 & 7;
        track.language = ValidLanguage(attributes.lang_type == 1, attributes.lang_code);
        track.channels = attributes.channels + 1;
        track.sampleRate = attributes.sample_frequency == 1 ? 96'000 : 48'000;
    }
}

// A track has one stream for a 4:3 picture, or up to three for the ways to show a 16:9 one: the wide one counts.
void AddSubtitleTracks(Title& title, const vtsi_mat_t& titleSet, const pgc_t& chain)
{
    const bool isWide = titleSet.vts_video_attr.display_aspect_ratio != 0;
    const size_t count = std::min<size_t>(titleSet.nr_of_vts_subp_streams, std::size(titleSet.vts_subp_attr));
    for (size_t i = 0; i < count; ++i)
    {
        const subp_attr_t attributes = titleSet.vts_subp_attr[i];
        const uint32_t control = chain.subp_control[i];

        Track& track = title.subtitleTracks.emplace_back();
        if (control >> 31)
            track.stream = control >> (isWide ? 16 : 24) & 0x1F;
        track.language = ValidLanguage(attributes.type == 1, attributes.lang_code);
    }
}

void AddCells(Title& title, const pgc_t& chain, size_t firstProgram)
{
    const auto cells = Table(chain.cell_playback, chain.nr_of_cells);
    const pgc_program_map_t* entryCell = Find(Table(chain.program_map, chain.nr_of_programs), firstProgram);
    if (!entryCell || !Find(cells, *entryCell))
        return;

    for (const cell_playback_t& cell : cells.subspan(*entryCell - 1))
    {
        const bool isOtherAngle = cell.block_type == BLOCK_TYPE_ANGLE_BLOCK && cell.block_mode > BLOCK_MODE_FIRST_CELL;
        if (isOtherAngle || cell.last_sector < cell.first_sector)
            continue;
        const dvd_time_t time = cell.playback_time;
        const int64_t duration = TimeCodeToTicks(time.hour, time.minute, time.second, time.frame_u);
        title.cells.push_back({cell.first_sector, cell.last_sector, duration, cell.interleaved != 0});
        title.duration += duration;
    }
}

// A title plays the program chains that its chapters name, each once. Most titles have a single one.
void AddChains(Title& title, const ifo_handle_t& ifo, size_t numberInSet)
{
    const ttu_t* chapters = Find(Table(ifo.vts_ptt_srpt->title, ifo.vts_ptt_srpt->nr_of_srpts), numberInSet);
    if (!chapters)
        return;

    const auto chains = Table(ifo.vts_pgcit->pgci_srp, ifo.vts_pgcit->nr_of_pgci_srp);
    std::set<const pgc_t*> played;
    for (const ptt_info_t& chapter : Table(chapters->ptt, chapters->nr_of_ptts, MAX_CHAPTERS))
    {
        const pgci_srp_t* entry = Find(chains, chapter.pgcn);
        const pgc_t* chain = entry ? entry->pgc : nullptr;
        if (!chain || !played.insert(chain).second)
            continue;
        if (played.size() == 1)
        {
            AddAudioTracks(title, *ifo.vtsi_mat, *chain);
            AddSubtitleTracks(title, *ifo.vtsi_mat, *chain);
        }
        AddCells(title, *chain, chapter.pgn);
    }
}

} // namespace

std::vector<Title> ReadTitles(dvd_reader_t* reader)
{
    const IFOPtr manager(ifoOpenVMGI(reader));
    if (!manager || !ifoRead_TT_SRPT(manager.get()))
        return {};

    std::vector<Title> titles;
    std::map<int, IFOPtr> titleSets;
    for (const title_info_t& entry : Table(manager->tt_srpt->title, manager->tt_srpt->nr_of_srpts, MAX_TITLES))
    {
        Title& title = titles.emplace_back();
        title.titleSet = entry.title_set_nr;
        title.chapterCount = entry.nr_of_ptts;

        const auto [titleSet, isNew] = titleSets.try_emplace(title.titleSet);
        if (isNew)
            titleSet->second = OpenTitleSet(reader, title.titleSet);
        if (titleSet->second)
            AddChains(title, *titleSet->second, entry.vts_ttn);
    }
    return titles;
}

} // namespace Ostrel::Proc::DVD
