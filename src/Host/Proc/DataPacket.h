#pragma once

#include "Host/Conf/MediaType.h"
#include "Host/Core/Blob.h"
#include "Host/FFmpeg/Packets.h"

namespace Ostrel::Proc {

/// One compressed packet. Times are microseconds; AV_NOPTS_VALUE marks an unset one.
class IDataPacket : public IRefCountable
{
public:
    virtual uint32_t GetStreamIndex() const = 0;
    virtual MediaType GetMediaType() const = 0;
    virtual int64_t GetPts() const = 0;
    virtual int64_t GetDts() const = 0;
    virtual int64_t GetDuration() const = 0;
    virtual bool IsKeyFrame() const = 0;

    /// The packet's own buffer, not a copy. The blob keeps the packet alive.
    virtual boost::intrusive_ptr<IBlob> GetPayload() = 0;

    /// The FFmpeg packet, with its flags, its side data and its times in the stream's time base.
    virtual const AVPacket* GetAVPacket() const = 0;

    /// The RandomAccessFlags of an H.264 or HEVC packet; 0 for every other.
    uint32_t GetRandomAccess() const { return m_randomAccess; }
    void SetRandomAccess(uint32_t flags) { m_randomAccess = flags; }

private:
    uint32_t m_randomAccess = 0;
};

struct DataPacketFF
{
    /// Takes over the FFmpeg packet, which must not be null.
    static boost::intrusive_ptr<IDataPacket> Create(PacketPtr packet, MediaType type, int64_t pts, int64_t dts,
                                                    int64_t duration);
};

} // namespace Ostrel::Proc
