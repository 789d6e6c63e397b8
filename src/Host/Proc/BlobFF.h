#pragma once

#include "Host/Core/Blob.h"

namespace Ostrel::Proc {

/// Makes blobs in FFmpeg's memory. A failed allocation raises Core::MemoryException.
struct BlobFF
{
    /// `size` zero bytes.
    static boost::intrusive_ptr<IBlob> Create(size_t size);

    /// A copy of the bytes.
    static boost::intrusive_ptr<IBlob> Create(std::span<const uint8_t> bytes);
    static boost::intrusive_ptr<IBlob> Create(const uint8_t* data, size_t size) { return Create({data, size}); }
};

} // namespace Ostrel::Proc
