#pragma once

#include "Host/Core/RefCount.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Ostrel {

/// A shared byte buffer of fixed size.
class IBlob : public IRefCountable
{
public:
    virtual std::span<const uint8_t> GetBytes() const = 0;

    /// For filling a new blob, before it is shared.
    virtual std::span<uint8_t> GetWritableBytes() = 0;

    const uint8_t* GetData() const { return GetBytes().data(); }
    size_t GetSize() const { return GetBytes().size(); }
};

/// No bytes for a null blob.
inline std::span<const uint8_t> GetBytes(const boost::intrusive_ptr<IBlob>& blob)
{
    return blob ? blob->GetBytes() : std::span<const uint8_t>();
}

} // namespace Ostrel
