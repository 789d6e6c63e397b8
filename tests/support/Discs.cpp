#include "support/Discs.h"

#include <algorithm>
#include <filesystem>

namespace Ostrel::Test {

bool IsNavigationPack(std::span<const uint8_t> sector)
{
    return std::ranges::equal(sector.subspan(38, 4), Hex("00 00 01 bf"));
}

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

} // namespace Ostrel::Test
