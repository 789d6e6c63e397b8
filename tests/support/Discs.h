#pragma once

// The disc of recipes/dvd.sh, and copies of it to damage.

#include "support/Support.h"

#include <functional>

namespace Ostrel::Test {

constexpr size_t DVD_SECTOR = 2048;

inline std::string DiscFolder()
{
    return Fixture("dvd/disc");
}

inline std::string DiscImage()
{
    return Fixture("dvd/disc.iso");
}

inline std::string TitlePath(const std::string& disc, int title)
{
    return "dvd://" + disc + ":title=" + std::to_string(title);
}

bool IsNavigationPack(std::span<const uint8_t> sector);

/// A copy of the disc's folder that goes away with this object. Files go by their names in VIDEO_TS.
class DiscCopy
{
public:
    DiscCopy();

    const std::string& Path() const { return m_folder.Path(); }
    std::string File(const std::string& name) const { return m_folder / ("VIDEO_TS/" + name); }

    void Edit(const std::string& name, const std::function<void(Bytes&)>& edit) const;
    void EditSectors(const std::string& name, const std::function<void(std::span<uint8_t>)>& edit) const;

    /// Sets the scrambling bits of the video sectors. Their payload stays readable.
    void Scramble(const std::string& name) const;

    /// Empties the navigation packs, as a plain multiplexer leaves them.
    void BlankNavigation(const std::string& name) const;

    /// Clears the start and end times of every video object unit, and keeps the time elapsed in its cell.
    void BlankUnitTimes(const std::string& name) const;

    /// Adds `shift` (90 kHz ticks) to every PES timestamp of the unit with that index, and leaves its
    /// navigation pack as it is.
    void ShiftUnitTimestamps(const std::string& name, size_t unit, int64_t shift) const;

    /// An image of the copy as it stands, which goes away with this object.
    std::string MakeImage() const;

private:
    TempFolder m_folder;
    TempFolder m_images;
};

} // namespace Ostrel::Test
