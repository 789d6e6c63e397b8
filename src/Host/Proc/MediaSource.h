#pragma once

#include "Host/Core/Path.h"
#include "Host/Core/RefCount.h"

#include <span>

namespace Ostrel::Proc {

/// An input: a path that the parser opens itself or, when the path is empty, bytes that the host
/// delivers through the other three operations. Those may throw; the parser sees a failed read.
class IMediaSource : public IRefCountable
{
public:
    virtual const ioPath& GetPath() const = 0;

    /// Fills some of the buffer and returns how much; 0 at the end.
    virtual size_t Read(std::span<uint8_t> buffer) = 0;

    /// Moves to a byte position; false when it can't.
    virtual bool Seek(int64_t position) = 0;

    /// In bytes; negative when unknown.
    virtual int64_t GetSize() = 0;
};

/// A file or a DVD title that the parser opens by its path.
boost::intrusive_ptr<IMediaSource> CreatePathSource(const ioPath& path);

/// A source without a path that reads the file itself. Raises Core::IOException when it can't open it.
boost::intrusive_ptr<IMediaSource> CreateFileReadingSource(const ioPath& path);

} // namespace Ostrel::Proc
