#pragma once

#include "Host/Core/Path.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace Ostrel::Core {

/// An open file. Every failure raises IOException.
class File
{
public:
    static File OpenForReading(const ioPath& path);

    /// Creates a file that only its owner can read; fails when the name is taken.
    static File CreatePrivate(const ioPath& path);

    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    /// The number of bytes read; 0 at the end.
    size_t Read(std::span<uint8_t> buffer);
    void Write(std::span<const char> bytes);

    /// False for a file that can't seek, such as a pipe.
    bool Seek(int64_t position);

    /// Negative for a file without a size, such as a pipe.
    int64_t GetSize() const;

private:
    File(ioPath path, int flags);

    ioPath m_path;
    int m_descriptor;
};

bool FileExists(const ioPath& path);
bool IsRegularFile(const ioPath& path);

/// False when nothing was removed.
bool RemoveFile(const ioPath& path);

/// An unpredictable name in the temporary folder. No file is made.
ioPath GenerateTempFileName();

/// When the file was made (or last changed, where the file system doesn't know), as
/// "2024-02-29T13:05:00Z"; empty when there is no such file.
std::string GetFileCreationDateString(const ioPath& path);

} // namespace Ostrel::Core
