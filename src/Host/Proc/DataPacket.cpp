#include "Host/Proc/DataPacket.h"

#include "Host/Core/Exception.h"

namespace Ostrel::Proc {
namespace {

/// A view of a data packet's bytes that shares the packet's reference count, so it costs no allocation.
class Payload final : public IBlob
{
public:
    Payload(const IDataPacket& owner, AVPacket& packet) : m_owner(owner), m_packet(packet) {}

    uint32_t AddRef() const override { return m_owner.AddRef(); }
    uint32_t GetRefCount() const override { return m_owner.GetRefCount(); }
    uint32_t Release() const override { return m_owner.Release(); }

    std::span<const uint8_t> GetBytes() const override { return GetPayload(m_packet); }

    std::span<uint8_t> GetWritableBytes() override
    {
        if (av_packet_make_writable(&m_packet) < 0)
            RaiseOutOfMemory("Can't make packet writable", m_packet.size);
        return {m_packet.data, static_cast<size_t>(m_packet.size)};
    }

private:
    const IDataPacket& m_owner;
    AVPacket& m_packet;
};

class DataPacket final : public RefCounted<IDataPacket>
{
public:
    DataPacket(PacketPtr packet, MediaType type, int64_t pts, int64_t dts, int64_t duration)
        : m_packet(std::move(packet)), m_payload(*this, *m_packet), m_type(type), m_pts(pts), m_dts(dts),
          m_duration(duration)
    {
    }

    uint32_t GetStreamIndex() const override { return m_packet->stream_index; }
    MediaType GetMediaType() const override { return m_type; }
    int64_t GetPts() const override { return m_pts; }
    int64_t GetDts() const override { return m_dts; }
    int64_t GetDuration() const override { return m_duration; }
    bool IsKeyFrame() const override { return (m_packet->flags & AV_PKT_FLAG_KEY) != 0; }
    boost::intrusive_ptr<IBlob> GetPayload() override { return &m_payload; }
    const AVPacket* GetAVPacket() const override { return m_packet.get(); }

private:
    PacketPtr m_packet;
    Payload m_payload;
    MediaType m_type;
    int64_t m_pts;
    int64_t m_dts;
    int64_t m_duration;
};

} // namespace

boost::intrusive_ptr<IDataPacket> DataPacketFF::Create(PacketPtr packet, MediaType type, int64_t pts, int64_t dts,
                                                       int64_t duration)
{
    return new DataPacket(std::move(packet), type, pts, dts, duration);
}

} // namespace Ostrel::Proc
