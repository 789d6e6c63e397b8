#pragma once

#include "Host/Core/Exception.h"
#include "Host/Core/RefCount.h"
#include "Host/FFmpeg/FFmpeg.h"

namespace Ostrel::Proc {

/// A decoded picture. It outlives the chain that made it.
class Frame final : public RefCounted<>
{
public:
    /// Without a picture yet.
    static boost::intrusive_ptr<Frame> Create() { return new Frame; }

    ~Frame() override { av_frame_free(&m_frame); }

    AVFrame* GetAVFrame() const { return m_frame; }

    /// When the picture is shown, in microseconds.
    int64_t GetTime() const { return m_frame->pts; }

private:
    Frame() : m_frame(av_frame_alloc())
    {
        if (!m_frame)
            RaiseOutOfMemory("Can't allocate a frame", sizeof(AVFrame));
    }

    AVFrame* m_frame;
};

} // namespace Ostrel::Proc
