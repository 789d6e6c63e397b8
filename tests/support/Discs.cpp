#include "support/Discs.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace Ostrel::Test {

bool IsNavigationPack(std::span<const uint8_t> sector)
{
    return std::ranges::equal(sector.subspan(38, 4), Hex("00 00 01 bf"));
}

namespace {

// Where the PCI packet of a navigation pack keeps vobu_s_ptm and vobu_e_ptm.
constexpr size_t UNIT_TIMES_OFFSET = 57;
constexpr size_t UNIT_TIMES_SIZE = 8;

// 33 bits in runs of 3, 15 and 15, each followed by a marker bit (ISO/IEC 13818-1 2.4.3.7).
void ShiftTimestamp(std::span<uint8_t> field, int64_t shift)
{
    const int64_t old = int64_t{field[0] >> 1 & 7} << 30 | int64_t{field[1]} << 22 | int64_t{field[2] >> 1} << 15 |
                        int64_t{field[3]} << 7 | field[4] >> 1;
    const auto value = static_cast<uint64_t>(old + shift) & ((uint64_t{1} << 33) - 1);
    field[0] = static_cast<uint8_t>((field[0] & 0xF0) | (value >> 29 & 0x0E) | 1);
    field[1] = static_cast<uint8_t>(value >> 22);
    field[2] = static_cast<uint8_t>(value >> 14 | 1);
    field[3] = static_cast<uint8_t>(value >> 7);
    field[4] = static_cast<uint8_t>(value << 1 | 1);
}

// The PES packets of a pack, behind its header (ISO/IEC 13818-1 2.5.3.3).
void ShiftPackTimestamps(std::span<uint8_t> sector, int64_t shift)
{
    size_t offset = 14 + (sector[13] & 7);
    while (offset + 9 <= sector.size() && sector[offset] == 0 && sector[offset + 1] == 0 && sector[offset + 2] == 1)
    {
        const std::span<uint8_t> packet = sector.subspan(
            offset, std::min<size_t>(6 + (sector[offset + 4] << 8 | sector[offset + 5]), sector.size() - offset));
        const uint8_t id = packet[3];
        const bool hasHeader = (id == 0xBD || (id >= 0xC0 && id <= 0xEF)) && packet[6] >> 6 == 0b10;
        const unsigned flags = packet[7] >> 6;
        if (hasHeader && flags >= 0b10)
            ShiftTimestamp(packet.subspan(9, 5), shift);
        if (hasHeader && flags == 0b11)
            ShiftTimestamp(packet.subspan(14, 5), shift);
        offset += packet.size();
    }
}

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
        for (size_t offset = 0; offset < bytes.size(); offset += DVD_SECTOR)
            edit(std::span(bytes).subspan(offset, DVD_SECTOR));
    });
}

void DiscCopy::Scramble(const std::string& name) const
{
    EditSectors(name, [](std::span<uint8_t> sector) {
        if (sector[17] == 0xE0)
            sector[20] |= 0x10;
    });
}

void DiscCopy::BlankNavigation(const std::string& name) const
{
    EditSectors(name, [](std::span<uint8_t> sector) {
        if (!IsNavigationPack(sector))
            return;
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
        units += IsNavigationPack(sector) ? 1 : 0;
        if (units == unit + 1 && !IsNavigationPack(sector))
            ShiftPackTimestamps(sector, shift);
    });
}

std::string DiscCopy::MakeImage() const
{
    const std::string image = m_images / "disc.iso";
    const auto result = RunProcess({"genisoimage", "-quiet", "-dvd-video", "-V", "HOLIDAYS", "-o", image, Path()});
    if (result.status != 0)
        throw std::runtime_error("genisoimage failed: " + result.err);
    return image;
}

} // namespace Ostrel::Test
