#include "Host/DVD/Disc.h"

#include "Host/Core/CharsetEncoding.h"
#include "Host/Core/Exception.h"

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

void LogLibraryMessage(void* /*opaque*/, dvd_logger_level_t /*level*/, const char* format, va_list arguments)
{
    if (!VLOG_IS_ON(21))
        return;
    std::array<char, 512> text{};
    std::vsnprintf(text.data(), text.size(), format, arguments);
    VLOG(21) << "libdvdread: " << text.data();
}

dvd_reader_t* OpenReader(const std::string& path)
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
        disc->m_reader.reset(OpenReader(path));
    }
    else
    {
        const std::string folder = FindVideoFolder(path);
        disc->m_files = ListFolder(folder);
        if (!disc->m_files.empty())
            disc->m_reader.reset(OpenReader(folder));
    }

    if (disc->m_reader)
        disc->m_titles = ReadTitles(disc->m_reader.get());
    return disc->m_titles.empty() ? nullptr : std::move(disc);
}

std::string Disc::GetVolumeName() const
{
    std::array<char, 33> name{};
    if (m_image.empty() || DVDUDFVolumeInfo(m_reader.get(), name.data(), name.size() - 1, nullptr, 0) != 0)
        return {};
    return Core::CharsetEncoding::GetReadeableString(name.data());
}

VideoObjects Disc::OpenVideoObjects(int titleSet) const
{
    VideoObjects objects;
    try
    {
        for (int part = 1; part <= MAX_VOB_FILES; ++part)
            if (!AppendFile(objects, fmt::format("VTS_{:02}_{}.VOB", titleSet, part)))
                break;
    }
    catch (const Core::IOException& exception)
    {
        LOG(WARNING) << "Can't open a VOB file: " << GetDescription(exception);
    }
    return objects;
}

// False when no file can follow. Behind one that was cut short, sector numbers would be wrong.
bool Disc::AppendFile(VideoObjects& objects, const std::string& name) const
{
    if (m_image.empty())
    {
        const auto file = m_files.find(name);
        if (file == m_files.end() || !Core::IsRegularFile(file->second))
            return false;
        const int64_t size = ioPath(file->second).file_size();
        objects.Append(file->second, 0, size);
        return size > 0 && size % SECTOR_SIZE == 0;
    }

    uint32_t size = 0;
    const uint32_t sector = UDFFindFile(m_reader.get(), ("/VIDEO_TS/" + name).c_str(), &size);
    if (sector != 0)
        objects.Append(m_image, sector * SECTOR_SIZE, size);
    return sector != 0;
}

} // namespace Ostrel::Proc::DVD
