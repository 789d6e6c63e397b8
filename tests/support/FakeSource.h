/*
 * Serves bytes from memory as a media source that can read short, refuse to seek, hide its size or
 * fail on chosen calls. Read, Seek and GetSize start with CountCall, so a call that fails leaves
 * the position unchanged. The flaws are set at creation, and by default none applies.
 */
#pragma once

#include "Host/Core/Exception.h"
#include "Host/Proc/MediaSource.h"

#include <algorithm>
#include <vector>

namespace Ostrel::Test {

/// The ways in which a FakeSource misbehaves.
struct SourceFlaws
{
    size_t longestRead = SIZE_MAX;
    bool canSeek = true;
    bool knowsSize = true;

    /// These calls raise Core::IOException. Read, Seek and GetSize are counted together, from 1.
    size_t firstFailingCall = SIZE_MAX;
    // The range includes both ends: 3 and 3 fail the third call alone, while 3 with this default
    // fails every call from the third on.
    size_t lastFailingCall = SIZE_MAX;
};

/// Bytes in memory, as a source without a path.
class FakeSource final : public RefCounted<Proc::IMediaSource>
{
public:
    static boost::intrusive_ptr<FakeSource> Create(std::span<const uint8_t> bytes, const SourceFlaws& flaws = {})
    {
        return new FakeSource(bytes, flaws);
    }

    size_t GetCallCount() const { return m_calls; }

    const ioPath& GetPath() const override { return m_noPath; }

    size_t Read(std::span<uint8_t> buffer) override
    {
        CountCall();
        // Seek stores positions unchecked, so one past the end is cut to the size here; the rest
        // is then empty and Read returns 0.
        const auto rest = std::span(m_bytes).subspan(std::min(m_position, m_bytes.size()));
        const size_t count = std::min({buffer.size(), rest.size(), m_flaws.longestRead});
        std::ranges::copy(rest.first(count), buffer.begin());
        m_position += count;
        return count;
    }

    bool Seek(int64_t position) override
    {
        CountCall();
        if (m_flaws.canSeek)
            m_position = position;
        return m_flaws.canSeek;
    }

    int64_t GetSize() override
    {
        CountCall();
        return m_flaws.knowsSize ? std::ssize(m_bytes) : -1;
    }

private:
    FakeSource(std::span<const uint8_t> bytes, const SourceFlaws& flaws)
        : m_bytes(bytes.begin(), bytes.end()), m_flaws(flaws)
    {
    }

    void CountCall()
    {
        // Counted before the raise, so GetCallCount includes the failed calls.
        ++m_calls;
        if (m_calls >= m_flaws.firstFailingCall && m_calls <= m_flaws.lastFailingCall)
            Raise<Core::IOException>("The source has failed");
    }

    ioPath m_noPath;
    std::vector<uint8_t> m_bytes;
    SourceFlaws m_flaws;
    size_t m_position = 0;
    size_t m_calls = 0;
};

} // namespace Ostrel::Test
