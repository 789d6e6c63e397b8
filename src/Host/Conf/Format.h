#pragma once

#include "Host/Core/Property.h"
#include "Host/Core/RefCount.h"

namespace Ostrel::Conf {

/// What the descriptions of a file and of a stream have in common.
class IFormat : public RefCounted<>
{
public:
    const Core::Property& GetMetadata() const { return m_metadata; }
    void SetMetadata(Core::Property metadata) { m_metadata = std::move(metadata); }

protected:
    IFormat() = default;

private:
    Core::Property m_metadata;
};

} // namespace Ostrel::Conf
