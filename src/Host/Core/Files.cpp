/*
 * Wraps POSIX file descriptors and a few Boost.Filesystem queries. Opening, reading and writing go
 * through CallSystem, which turns errno into an IOException tagged with the path. Seek, GetSize
 * and the yes-or-no queries report failure in their result instead.
 */
#include "Host/Core/Files.h"

#include "Host/Core/Exception.h"

#include <boost/filesystem/operations.hpp>
#include <fmt/chrono.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace Ostrel::Core {
namespace {

namespace fs = boost::filesystem;

/// Makes a system call, again when a signal interrupts it, and raises when it fails.
template <class Call>
auto CallSystem(const Message& message, const ioPath& path, Call call)
{
    const auto result = TEMP_FAILURE_RETRY(call());
    if (result < 0)
    {
        // The copy keeps the caller's location while its text is swapped. It only borrows `text`,
        // which therefore has to live until Raise has copied it.
        Message detailed = message;
        const std::string text = fmt::format("{}: {}", message.text, std::generic_category().message(errno));
        detailed.text = text;
        Raise<IOException>(detailed, TagFilename(path.utf8string()));
    }
    return result;
}

} // namespace

File::File(ioPath path, int flags) : m_path(std::move(path))
{
    // The mode counts only when O_CREAT is among the flags. If this raises, the destructor doesn't
    // run, so no invalid descriptor gets closed.
    m_descriptor = CallSystem("Can't open file", m_path,
                              [&] { return open(m_path.utf8string().c_str(), flags | O_CLOEXEC, S_IRUSR | S_IWUSR); });
}

File File::OpenForReading(const ioPath& path)
{
    return {path, O_RDONLY};
}

File File::CreatePrivate(const ioPath& path)
{
    // O_EXCL makes the call fail on a name that exists, rather than open that file.
    return {path, O_WRONLY | O_CREAT | O_EXCL};
}

File::~File()
{
    close(m_descriptor);
}

size_t File::Read(std::span<uint8_t> buffer)
{
    return CallSystem("Can't read file", m_path, [&] { return read(m_descriptor, buffer.data(), buffer.size()); });
}

void File::Write(std::span<const char> bytes)
{
    // write() may take fewer bytes than offered: if 4 of 10 are taken, the next round offers the
    // other 6.
    while (!bytes.empty())
        bytes = bytes.subspan(
            CallSystem("Can't write file", m_path, [&] { return write(m_descriptor, bytes.data(), bytes.size()); }));
}

bool File::Seek(int64_t position)
{
    return lseek(m_descriptor, position, SEEK_SET) >= 0;
}

int64_t File::GetSize() const
{
    struct stat status = {};
    return fstat(m_descriptor, &status) == 0 && S_ISREG(status.st_mode) ? status.st_size : -1;
}

bool FileExists(const ioPath& path)
{
    boost::system::error_code ignored;
    return fs::exists(path.utf8string(), ignored);
}

bool IsRegularFile(const ioPath& path)
{
    boost::system::error_code ignored;
    return fs::is_regular_file(path.utf8string(), ignored);
}

bool RemoveFile(const ioPath& path)
{
    boost::system::error_code ignored;
    return fs::remove(path.utf8string(), ignored);
}

ioPath GenerateTempFileName()
{
    try
    {
        return (fs::temp_directory_path() / fs::unique_path("ostrel-%%%%%%%%%%%%%%%%%%%%%%%%")).string();
    }
    catch (const fs::filesystem_error& error)
    {
        Raise<IOException>("Can't name a temporary file: " + error.code().message());
    }
}

std::string GetFileCreationDateString(const ioPath& path)
{
    boost::system::error_code error;
    std::time_t time = fs::creation_time(path.utf8string(), error);
    // This call sets `error` anew, so the check below judges whichever query ran last.
    if (error || time <= 0)
        time = fs::last_write_time(path.utf8string(), error);
    return error ? std::string() : fmt::format("{:%FT%T}Z", fmt::gmtime(time));
}

} // namespace Ostrel::Core
