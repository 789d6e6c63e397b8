/*
 * Opens a DVD from a folder or an image and hands out its files as rows of sectors. The source is
 * settled first, as either a libdvdread reader or a map of paths, and the title tables are then
 * read through it. Files opened later pass through the same lookup, which asks the reader if there
 * is one and the map otherwise.
 */
#include "Host/DVD/Disc.h"

#include "Host/Core/CharsetEncoding.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/filesystem.hpp>
#include <dvdread/dvd_reader.h>
#include <dvdread/dvd_udf.h>
#include <fmt/format.h>
#include <glog/logging.h>

#include <array>
#include <cstdio>
#include <mutex>

namespace Ostrel::Proc::DVD {

namespace {

namespace fs = boost::filesystem;

constexpr int MAX_VOB_FILES = 9;
constexpr int64_t MAX_IFO_SECTORS = 8192; // 16 MB; the largest real ones have a few

void LogLibraryMessage(void* /*opaque*/, dvd_logger_level_t /*level*/, const char* format, va_list arguments)
{
    if (!VLOG_IS_ON(21))
        return;
    std::array<char, 512> text{};
    std::vsnprintf(text.data(), text.size(), format, arguments);
    VLOG(21) << "libdvdread: " << text.data();
}

dvd_reader_t* OpenImage(const std::string& path)
{
    static constexpr dvd_logger_cb LOGGER = {LogLibraryMessage};

    // Every opening writes the library's global table of input functions.
    static std::mutex mutex;
    const std::scoped_lock lock(mutex);
    return DVDOpen2(nullptr, &LOGGER, path.c_str());
}

// Copies of discs come with names in either case.
std::map<std::string, std::string> ListFolder(const std::string& folder)
{
    std::map<std::string, std::string> paths;
    boost::system::error_code error;
    // An error ends the listing, and what was found so far stays. A missing folder gives an empty
    // map. Of names that differ only in case, the first one listed is kept.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        paths.emplace(boost::to_upper_copy(entry->path().filename().string(), std::locale::classic()),
                      entry->path().string());
    return paths;
}

std::string FindVideoFolder(const std::string& folder)
{
    const auto entries = ListFolder(folder);
    const auto inner = entries.find("VIDEO_TS");
    return inner == entries.end() ? folder : inner->second;
}

} // namespace

void Disc::ReaderDeleter::operator()(dvd_reader_t* reader) const
{
    DVDClose(reader);
}

std::unique_ptr<Disc> Disc::Open(const std::string& path)
{
    auto disc = std::make_unique<Disc>();
    if (Core::IsRegularFile(path))
    {
        disc->m_image = path;
        disc->m_reader.reset(OpenImage(path));
    }
    else
    {
        disc->m_files = ListFolder(FindVideoFolder(path));
    }
    // LoadIFO looks in m_reader or m_files, so the source must be set up by now. When an image
    // can't be opened both are empty, no table loads, and the result is null.
    disc->m_titles = ReadTitles([&disc](int titleSet) { return disc->LoadIFO(titleSet); });
    return disc->m_titles.empty() ? nullptr : std::move(disc);
}

std::string Disc::GetVolumeName() const
{
    // One byte more than the library is told of, so that even a name of the full 32 bytes ends in
    // a zero.
    std::array<char, 33> name{};
    if (!m_reader || DVDUDFVolumeInfo(m_reader.get(), name.data(), name.size() - 1, nullptr, 0) != 0)
        return {};
    return Core::CharsetEncoding::GetReadeableString(name.data());
}

std::vector<uint8_t> Disc::LoadIFO(int titleSet) const
{
    DiscFile file;
    AppendFile(file, titleSet == 0 ? "VIDEO_TS.IFO" : fmt::format("VTS_{:02}_0.IFO", titleSet));
    std::vector<uint8_t> bytes(std::min(file.GetSectorCount(), MAX_IFO_SECTORS) * SECTOR_SIZE);
    // A missing file has no sectors and gives an empty result. After a short read the unread tail
    // is cut off.
    bytes.resize(file.Read(0, bytes) * SECTOR_SIZE);
    return bytes;
}

DiscFile Disc::OpenVideoObjects(int titleSet) const
{
    DiscFile file;
    // A part that ends inside a sector still adds its whole sectors before the loop stops.
    for (int part = 1; part <= MAX_VOB_FILES; ++part)
        if (!AppendFile(file, fmt::format("VTS_{:02}_{}.VOB", titleSet, part)))
            break;
    return file;
}

// False when no file can follow. Behind one that was cut short, sector numbers would be wrong.
bool Disc::AppendFile(DiscFile& file, const std::string& name) const
{
    if (m_reader)
    {
        uint32_t size = 0;
        // The library answers 0 for a file it can't find. The product below has 64 bits because
        // SECTOR_SIZE has: sector 3,000,000 lies at byte 6,144,000,000, which 32 bits can't hold.
        const uint32_t sector = UDFFindFile(m_reader.get(), ("/VIDEO_TS/" + name).c_str(), &size);
        return sector != 0 && file.Append(m_image, sector * SECTOR_SIZE, size);
    }
    const auto found = m_files.find(name);
    return found != m_files.end() && Core::IsRegularFile(found->second) && file.Append(found->second);
}

} // namespace Ostrel::Proc::DVD
