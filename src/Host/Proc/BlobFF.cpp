#include "Host/Proc/BlobFF.h"

#include "Host/Core/Exception.h"
#include "Host/FFmpeg/FFmpeg.h"

#include <algorithm>

namespace Ostrel::Proc {
namespace {

class OwningBlob final : public RefCounted<IBlob>
{
public:
    explicit OwningBlob(size_t size) : m_data(static_cast<uint8_t*>(av_mallocz(size))), m_size(size)
    {
        if (!m_data)
            RaiseOutOfMemory("Can't allocate blob", size);
    }

    ~OwningBlob() override { av_free(m_data); }

    std::span<const uint8_t> GetBytes() const override { return {m_data, m_size}; }
    std::span<uint8_t> GetWritableBytes() override { return {m_data, m_size}; }

private:
    uint8_t* m_data;
    size_t m_size;
};

} // namespace

boost::intrusive_ptr<IBlob> BlobFF::Create(size_t size)
{
    return new OwningBlob(size);
}

boost::intrusive_ptr<IBlob> BlobFF::Create(std::span<const uint8_t> bytes)
{
    auto blob = Create(bytes.size());
    std::ranges::copy(bytes, blob->GetWritableBytes().begin());
    return blob;
}

} // namespace Ostrel::Proc
