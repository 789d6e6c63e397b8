/*
 * Implements two kinds of input: one carries only a path and has inert byte operations, the other
 * has no path and forwards the byte operations to a file that its constructor opens.
 */
#include "Host/Proc/MediaSource.h"

#include "Host/Core/Files.h"

namespace Ostrel::Proc {
namespace {

class PathSource final : public RefCounted<IMediaSource>
{
public:
    explicit PathSource(ioPath path) : m_path(std::move(path)) {}

    const ioPath& GetPath() const override { return m_path; }
    // A parser opens the path itself, so these three answer like a source with nothing to deliver.
    size_t Read(std::span<uint8_t>) override { return 0; }
    bool Seek(int64_t) override { return false; }
    int64_t GetSize() override { return -1; }

private:
    ioPath m_path;
};

class FileReadingSource final : public RefCounted<IMediaSource>
{
public:
    explicit FileReadingSource(const ioPath& path) : m_file(Core::File::OpenForReading(path)) {}

    const ioPath& GetPath() const override { return m_noPath; }
    size_t Read(std::span<uint8_t> buffer) override { return m_file.Read(buffer); }
    bool Seek(int64_t position) override { return m_file.Seek(position); }
    int64_t GetSize() override { return m_file.GetSize(); }

private:
    // Stays empty, which tells the parser to use Read, Seek and GetSize.
    ioPath m_noPath;
    Core::File m_file;
};

} // namespace

boost::intrusive_ptr<IMediaSource> CreatePathSource(const ioPath& path)
{
    return new PathSource(path);
}

boost::intrusive_ptr<IMediaSource> CreateFileReadingSource(const ioPath& path)
{
    return new FileReadingSource(path);
}

} // namespace Ostrel::Proc
