#pragma once

#include "Host/Decoding/Decoder.h"

namespace Ostrel::Proc {

/// Single pictures of a video stream, by position. Positions are microseconds.
class FrameSource : public IRefCountable
{
public:
    virtual int64_t GetDuration() = 0;

    /// Chooses the position for Update. `reached` becomes that position, held within the duration.
    virtual void Seek(int64_t position, int64_t& reached) = 0;

    /// Decodes the picture that is shown at the position: the last one for a position past the end.
    /// Raises ProcException when the stream has no picture that can be decoded.
    virtual void Update() = 0;

    /// Null before the first Update.
    virtual boost::intrusive_ptr<Frame> GetCurrentFrame() = 0;
};

struct SettingsDeinterlace
{
    /// Pictures that the stream marks as progressive pass unchanged.
    bool m_onlyInterlaced = true;
};

class ProcessingFactory : public IRefCountable
{
public:
    /// The factory of libavfilter's filters.
    static boost::intrusive_ptr<ProcessingFactory> Create();

    /// Raises ProcException unless `implName` is ImplNames::DEFAULT or FFMPEG.
    virtual boost::intrusive_ptr<FrameSource> CreateDeinterlacer(const boost::intrusive_ptr<IDecoder>& decoder,
                                                                 const SettingsDeinterlace& settings,
                                                                 const std::string& implName) = 0;
};

} // namespace Ostrel::Proc
