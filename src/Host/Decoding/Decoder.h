#pragma once

#include "Host/Decoding/Demuxer.h"
#include "Host/Decoding/Frame.h"

namespace Ostrel::Proc {

/// The pictures of a video stream, in the order in which they are shown. Times are microseconds.
class IDecoder : public IRefCountable
{
public:
    virtual int64_t GetDuration() = 0;

    /// Moves to a key frame at or before that time, or else to the start of the stream.
    virtual void Seek(int64_t time) = 0;

    /// Null at the end. Packets that can't be decoded are passed over.
    virtual boost::intrusive_ptr<Frame> ReadFrame() = 0;
};

class DecoderFactory : public IRefCountable
{
public:
    /// The factory of libavcodec's decoders.
    static boost::intrusive_ptr<DecoderFactory> Create();

    /// `implName` is an ImplNames value, or empty for any. Raises ProcException when the stream is no
    /// video or has no decoder.
    virtual boost::intrusive_ptr<IDecoder> CreateDecoder(const boost::intrusive_ptr<IStream>& stream,
                                                         const std::string& implName) = 0;
};

} // namespace Ostrel::Proc
