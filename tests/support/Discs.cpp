/*
 * Makes altered copies of a DVD folder for tests that need a damaged disc. The constructor copies
 * the whole folder, and an edit reads one file into memory, changes it and writes it back, so that
 * edits add up. The sector-wise ones go through EditSectors, and MakeImage packs the folder with
 * all edits made so far.
 */
#include "support/Discs.h"

#include "Host/DVD/Sector.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace Ostrel::Test {

bool IsNavigationPack(std::span<const uint8_t> sector)
{
    // The start code of private stream 2 follows a pack header of 14 bytes and a system header of
    // 24: 14 + 24 = 38.
    return std::ranges::equal(sector.subspan(38, 4), Hex("00 00 01 bf"));
}

namespace {

// Where the PCI packet of a navigation pack keeps vobu_s_ptm and vobu_e_ptm.
constexpr size_t UNIT_TIMES_OFFSET = 57;
constexpr size_t UNIT_TIMES_SIZE = 8;

} // namespace

DiscCopy::DiscCopy()
{
    std::filesystem::copy(DiscFolder(), Path(), std::filesystem::copy_options::recursive);
}

void DiscCopy::Edit(const std::string& name, const std::function<void(Bytes&)>& edit) const
{
    Bytes bytes = ReadFile(File(name));
    edit(bytes);
    WriteFile(File(name), bytes);
}

void DiscCopy::EditSectors(const std::string& name, const std::function<void(std::span<uint8_t>)>& edit) const
{
    Edit(name, [&](Bytes& bytes) {
        // The file's size must be a multiple of DVD_SECTOR, as subspan allows no shorter last
        // piece.
        for (size_t offset = 0; offset < bytes.size(); offset += DVD_SECTOR)
            edit(std::span(bytes).subspan(offset, DVD_SECTOR));
    });
}

void DiscCopy::Scramble(const std::string& name) const
{
    EditSectors(name, [](std::span<uint8_t> sector) {
        // Byte 17 ends the start code of the first video stream, and 0x10 sets one of the two
        // scrambling bits in its PES header.
        if (sector[17] == 0xE0)
            sector[20] |= 0x10;
    });
}

void DiscCopy::BlankNavigation(const std::string& name) const
{
    EditSectors(name, [](std::span<uint8_t> sector) {
        if (!IsNavigationPack(sector))
            return;
        // Both packets keep their headers and substream numbers, bytes 38 to 44 and 1024 to 1030,
        // so IsNavigationPack still recognises the sector.
        std::ranges::fill(sector.subspan(45, 1024 - 45), 0);
        std::ranges::fill(sector.subspan(1031), 0);
    });
}

void DiscCopy::BlankUnitTimes(const std::string& name) const
{
    EditSectors(name, [](std::span<uint8_t> sector) {
        if (IsNavigationPack(sector))
            std::ranges::fill(sector.subspan(UNIT_TIMES_OFFSET, UNIT_TIMES_SIZE), 0);
    });
}

void DiscCopy::ShiftUnitTimestamps(const std::string& name, size_t unit, int64_t shift) const
{
    size_t units = 0;
    EditSectors(name, [&](std::span<uint8_t> sector) {
        // The count rises at a unit's navigation pack, so within unit 1 it is 2, until the third
        // such pack makes it 3.
        units += IsNavigationPack(sector) ? 1 : 0;
        if (units == unit + 1 && !IsNavigationPack(sector))
            Proc::DVD::ShiftPackTimestamps(sector.first<Proc::DVD::SECTOR_SIZE>(), shift);
    });
}

std::string DiscCopy::MakeImage() const
{
    // The image has a folder of its own, outside the tree that genisoimage is packing.
    const std::string image = m_images / "disc.iso";
    const auto result = RunProcess({"genisoimage", "-quiet", "-dvd-video", "-V", "HOLIDAYS", "-o", image, Path()});
    if (result.status != 0)
        throw std::runtime_error("genisoimage failed: " + result.err);
    return image;
}

} // namespace Ostrel::Test
