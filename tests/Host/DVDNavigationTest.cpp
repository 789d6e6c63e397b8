/*
 * Checks that a DVD title reads as one continuous stream of bytes, with seeking and with times
 * that fit the read position. The helpers play a title to its end and compare it sector by sector
 * with the VOB file it comes from. Special cases are made by editing copies of the authored disc:
 * split or renamed files, blanked times, and cells turned into interleaved angles. A title must be
 * opened and chosen before it can be read, and sectors keep their positions, so offsets in a title
 * and in its VOB file can be compared.
 */
#include "Host/DVD/DVDWrapperContext.h"
#include "Host/FFmpeg/FFmpeg.h"
#include "support/Discs.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Ostrel::Test {
namespace {

using Proc::DVDProtocol;
using Proc::DVDWrapperContext;

// Reads from the current position until DVDRead returns no more bytes. Anything but the end of the
// title, such as a read error, fails the test, though the bytes read so far are still returned.
Bytes ReadRest(DVDWrapperContext& navigation, int chunkSize = 40960)
{
    Bytes bytes;
    Bytes chunk(chunkSize);
    int count = 0;
    while ((count = DVDProtocol::DVDRead(&navigation, chunk.data(), chunkSize)) > 0)
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
    EXPECT_EQ(count, AVERROR_EOF);
    return bytes;
}

Bytes ReadTitle(const std::string& disc, int title)
{
    DVDWrapperContext navigation;
    EXPECT_TRUE(navigation.OpenDVD(disc, disc) && navigation.PlayTitle(title)) << disc;
    // If another title is current, nothing is read and the result is empty.
    Bytes bytes = navigation.GetCurrentTitle() == title ? ReadRest(navigation) : Bytes();
    // AVSEEK_SIZE asks for the size without seeking; it must be exactly the number of bytes that
    // can be read.
    EXPECT_EQ(DVDProtocol::DVDSeek(&navigation, 0, AVSEEK_SIZE), std::ssize(bytes)) << disc;
    return bytes;
}

// Big-endian, as numbers on a DVD are stored; at() throws when the offset lies outside the data.
uint32_t Get32(const Bytes& bytes, size_t offset)
{
    return bytes.at(offset) << 24 | bytes.at(offset + 1) << 16 | bytes.at(offset + 2) << 8 | bytes.at(offset + 3);
}

void Put32(Bytes& bytes, size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes.at(offset + i) = value >> (24 - 8 * i);
}

// The offset of a cell's playback record in a title set's IFO file with one program chain.
size_t CellRecord(const Bytes& ifo, size_t cell)
{
    // The pointer to the table of program chains counts sectors, while the offsets inside the
    // table count bytes from its start.
    const size_t chains = Get32(ifo, 0xCC) * DVD_SECTOR;
    const size_t chain = chains + Get32(ifo, chains + 12);
    // The offset of the cell records is a 16-bit field, so the lower half of the 32 bits read is
    // shifted away. Each record has 24 bytes.
    return chain + (Get32(ifo, chain + 0xE8) >> 16) + 24 * cell;
}

// Past the pack's and the packet's header, where nothing is rewritten.
Bytes Payload(const Bytes& sectors, size_t index)
{
    return ToBytes(std::span(sectors).subspan(index * DVD_SECTOR + 40, DVD_SECTOR - 40));
}

// The ranges are half-open, in sectors of the VOB file, and lie end to end in the title. A
// navigation pack keeps its slot, but something else must stand there; the other sectors must have
// the same payload. The assertions leave only this function, so a caller goes on after a failure.
void ExpectSectors(const Bytes& title, const Bytes& vob, const std::vector<std::pair<size_t, size_t>>& ranges)
{
    size_t index = 0;
    for (const auto& [first, end] : ranges)
    {
        for (size_t sector = first; sector < end; ++sector, ++index)
        {
            // Must come first: a subspan beyond the end of the title would be undefined behaviour.
            ASSERT_LT(index * DVD_SECTOR, title.size());
            const bool isNavigation = IsNavigationPack(std::span(vob).subspan(sector * DVD_SECTOR));
            ASSERT_FALSE(IsNavigationPack(std::span(title).subspan(index * DVD_SECTOR))) << index;
            ASSERT_TRUE(isNavigation || Payload(title, index) == Payload(vob, sector)) << index;
        }
    }
    // Nothing may follow the last range, such as the sectors of another angle.
    EXPECT_EQ(title.size(), index * DVD_SECTOR);
}

TEST(DVDNavigation, ATitleIsItsSectorsWithoutNavigationPacksHoweverTheDiscIsStored)
{
    const Bytes vob = ReadFile(DiscFolder() + "/VIDEO_TS/VTS_01_1.VOB");
    const Bytes title = ReadTitle(DiscFolder(), 1);
    ExpectSectors(title, vob, {{0, vob.size() / DVD_SECTOR}});

    const DiscCopy split;
    WriteFile(split.File("VTS_01_1.VOB"), std::span(vob).first(101 * DVD_SECTOR));
    WriteFile(split.File("VTS_01_2.VOB"), std::span(vob).subspan(101 * DVD_SECTOR));

    const DiscCopy lowerCase;
    std::filesystem::rename(lowerCase.File("VTS_01_1.VOB"), lowerCase.File("vts_01_1.vob"));
    std::filesystem::rename(lowerCase.File("VTS_01_0.IFO"), lowerCase.File("vts_01_0.ifo"));
    // The folder is renamed last, because the files are looked up under its old name.
    std::filesystem::rename(lowerCase.Path() + "/VIDEO_TS", lowerCase.Path() + "/video_ts");

    for (const auto& disc : {DiscFolder() + "/VIDEO_TS", DiscImage(), split.Path(), lowerCase.Path()})
        EXPECT_TRUE(ReadTitle(disc, 1) == title) << disc;
}

TEST(DVDNavigation, ReadsFromAnyByteInPiecesOfAnySize)
{
    const Bytes title = ReadTitle(DiscFolder(), 1);
    DVDWrapperContext navigation;
    ASSERT_TRUE(navigation.OpenDVD(DiscFolder(), DiscFolder()) && navigation.PlayTitle(1));

    // 12345 lies 57 bytes into the seventh sector; 4096 is the start of the third, read in pieces
    // smaller than a sector; 2047 is the last byte of the first, so that the first piece crosses
    // into the next sectors at once.
    for (const auto& [position, chunkSize] : {std::pair{12345, 40960}, {4096, 1000}, {2047, 5000}})
    {
        ASSERT_EQ(DVDProtocol::DVDSeek(&navigation, position, SEEK_SET), position);
        EXPECT_TRUE(ReadRest(navigation, chunkSize) == Bytes(title.begin() + position, title.end())) << position;
    }
    // Relative to the end, where the loop's last ReadRest has left the position.
    EXPECT_EQ(DVDProtocol::DVDSeek(&navigation, -5, SEEK_CUR), std::ssize(title) - 5);
    // Seeking past the end is allowed and leaves nothing to read. A target below zero is refused,
    // and so is one whose sum would overflow.
    EXPECT_EQ(DVDProtocol::DVDSeek(&navigation, 7, SEEK_END), std::ssize(title) + 7);
    EXPECT_TRUE(ReadRest(navigation).empty());
    EXPECT_LT(DVDProtocol::DVDSeek(&navigation, -1, SEEK_SET), 0);
    EXPECT_LT(DVDProtocol::DVDSeek(&navigation, INT64_MAX, SEEK_END), 0);
}

TEST(DVDNavigation, TheTimeIsThatOfTheReadPosition)
{
    // Without the units' start times, the time elapsed in the cell tells as much, and the other way round.
    const DiscCopy blank;
    blank.BlankUnitTimes("VTS_01_1.VOB");
    const DiscCopy noTimeCode;
    // Blanks the other source of time, so that on this copy only the units' start times are left
    // to go by.
    noTimeCode.EditSectors("VTS_01_1.VOB", [](std::span<uint8_t> sector) {
        constexpr size_t ELAPSED_TIME_OFFSET = 1024 + 7 + 28; // of c_eltm, in the DSI packet
        if (IsNavigationPack(sector))
            std::ranges::fill(sector.subspan(ELAPSED_TIME_OFFSET, 4), 0);
    });

    for (const std::string& disc : {DiscFolder(), blank.Path(), noTimeCode.Path()})
    {
        SCOPED_TRACE(disc);
        // Each unit of title 1 holds one group of pictures: 10 at the start of a clip, and then 12.
        const Bytes vob = ReadFile(disc + "/VIDEO_TS/VTS_01_1.VOB");
        DVDWrapperContext navigation;
        ASSERT_TRUE(navigation.OpenDVD(disc, disc) && navigation.PlayTitle(1));

        int64_t picture = 0;
        for (size_t sector = 0; sector < vob.size() / DVD_SECTOR; ++sector)
        {
            // A unit starts at the same offset in the title as in the VOB file, because navigation
            // packs keep their slots.
            const auto position = static_cast<int64_t>(sector * DVD_SECTOR);
            if (!IsNavigationPack(std::span(vob).subspan(position)))
                continue;

            // 3000 bytes in is the middle of the unit's second sector, which must still be counted
            // to the unit.
            DVDProtocol::DVDSeek(&navigation, position + 3000, SEEK_SET);
            // At 25 pictures per second a picture lasts 40 ms. GetCurrentTime counts milliseconds
            // but FindUnitByTime microseconds: the unit that starts with picture 10 reports 400
            // and is found by 430'000.
            EXPECT_EQ(navigation.GetCurrentTime(), picture * 40) << sector;
            EXPECT_EQ(navigation.FindUnitByPosition(position + 3000), position);
            EXPECT_EQ(navigation.FindUnitByTime(picture * 40'000 + 30'000), position);

            Bytes buffer(40960);
            DVDProtocol::DVDSeek(&navigation, position, SEEK_SET);
            DVDProtocol::DVDRead(&navigation, buffer.data(), buffer.size());
            // Reading must not move the time on to a later unit.
            EXPECT_EQ(navigation.GetCurrentTime(), picture * 40) << "after reading at " << sector;
            const bool startsClip = picture == 0 || picture == 250 || picture == 300;
            // The count goes 0, 10, 22 and so on to 250, then 260, 272, 284, 296. The group at 296
            // is cut to 4 pictures by the clip that starts at 300.
            picture = picture == 296 ? 300 : picture + (startsClip ? 10 : 12);
        }
        // The last step goes from 490 to 502, past the 500 pictures of the title, as the last
        // group is shorter than 12.
        EXPECT_GE(picture, 500);
    }
}

TEST(DVDNavigation, PlaysTheFirstAngleOfInterleavedCells)
{
    const DiscCopy disc;
    Bytes vob = ReadFile(disc.File("VTS_03_1.VOB"));
    std::vector<size_t> units;
    for (size_t sector = 0; sector < vob.size() / DVD_SECTOR; ++sector)
    {
        if (IsNavigationPack(std::span(vob).subspan(sector * DVD_SECTOR)))
            units.push_back(sector);
    }

    // Two angles take turns over the first eight units, two units at a time.
    constexpr size_t RUN_END = 1031 + 34;
    constexpr size_t NEXT_RUN = 1031 + 38;
    for (const size_t unit : {0, 2, 4, 6})
    {
        // A run is two units long. Its end is stored relative to its start, as the number of its
        // last sector, hence the -1. The run at unit 6 ends before units[8], so the title needs at
        // least nine units.
        Put32(vob, units[unit] * DVD_SECTOR + RUN_END, units[unit + 2] - units[unit] - 1);
        // The next run of the same angle starts four units on: 0 leads to 4, and 2 to 6. The runs
        // at 4 and 6 are the last of their angles and hold the end mark.
        Put32(vob, units[unit] * DVD_SECTOR + NEXT_RUN, unit < 4 ? units[unit + 4] - units[unit] : 0xFFFFFFFF);
    }
    WriteFile(disc.File("VTS_03_1.VOB"), vob);
    disc.Edit("VTS_03_0.IFO", [&](Bytes& ifo) {
        for (const size_t angle : {0, 1})
        {
            const size_t cell = CellRecord(ifo, angle);
            ifo[cell] = (angle == 0 ? 0x40 : 0xC0) | 0x10 | 0x04; // first or last of a block, of angles, interleaved
            // The cells overlap: angle 0 spans units 0 to 5 and angle 1 units 2 to 7, each with a
            // run of the other angle inside.
            Put32(ifo, cell + 8, units[2 * angle]);
            Put32(ifo, cell + 20, units[2 * angle + 6] - 1);
        }
    });

    // Units 0, 1, 4 and 5 belong to the first angle; the sectors between them must be skipped.
    ExpectSectors(ReadTitle(disc.Path(), 3), vob, {{units[0], units[2]}, {units[4], units[6]}});
    DVDWrapperContext navigation;
    ASSERT_TRUE(navigation.OpenDVD(disc.Path(), disc.Path()));
    // Half of the title's 8.008 s: angles play side by side, so only one of them counts.
    EXPECT_EQ(navigation.GetTitleDuration(3), 4'004'000);
}

} // namespace
} // namespace Ostrel::Test
