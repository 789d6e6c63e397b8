#pragma once

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>

namespace Ostrel {

/// The base of every interface. Objects live on the heap and are held by boost::intrusive_ptr.
class IRefCountable
{
public:
    IRefCountable() = default;
    IRefCountable(const IRefCountable&) = delete;
    IRefCountable& operator=(const IRefCountable&) = delete;
    virtual ~IRefCountable() = default;

    /// AddRef and Release return the new count. The Release that returns 0 has destroyed the object.
    virtual uint32_t AddRef() const = 0;
    virtual uint32_t GetRefCount() const = 0;
    virtual uint32_t Release() const = 0;
};

inline void intrusive_ptr_add_ref(const IRefCountable* object)
{
    object->AddRef();
}

inline void intrusive_ptr_release(const IRefCountable* object)
{
    object->Release();
}

/// A reference count that starts at 0 and may be changed from any thread.
class RefCountImpl
{
public:
    uint32_t AddRefImpl() { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t GetRefCountImpl() const { return m_count.load(std::memory_order_relaxed); }
    uint32_t ReleaseImpl() { return m_count.fetch_sub(1, std::memory_order_acq_rel) - 1; }

private:
    std::atomic<uint32_t> m_count = 0;
};

/// Gives an interface its reference counting: `class Thing : public RefCounted<IThing>`.
template <class Interface = IRefCountable>
class RefCounted : public Interface
{
public:
    using Interface::Interface;

    uint32_t AddRef() const final { return m_refCount.AddRefImpl(); }
    uint32_t GetRefCount() const final { return m_refCount.GetRefCountImpl(); }
    uint32_t Release() const final
    {
        const uint32_t count = m_refCount.ReleaseImpl();
        if (count == 0)
            delete this;
        return count;
    }

private:
    mutable RefCountImpl m_refCount;
};

} // namespace Ostrel
