#include "Host/FFmpeg/Packets.h"

#include <climits>
#include <new>
#include <ostream>

namespace Ostrel::Proc {
namespace {

// av_packet_alloc asks for aligned memory, which the C library serves by its slow road: that cost more
// than all the rest that the parser does for a packet. av_realloc doesn't, and is freed the same way.
AVPacket* AllocatePacket()
{
    void* memory = av_realloc(nullptr, sizeof(AVPacket));
    AVPacket* packet = memory ? new (memory) AVPacket() : nullptr;
    if (packet)
        av_packet_unref(packet); // sets the defaults
    return packet;
}

} // namespace

void ReleasePacket(AVPacket** packet)
{
    av_packet_free(packet);
}

PacketPtr CreatePacket(size_t size)
{
    PacketPtr packet(AllocatePacket());
    if (!packet || size > INT_MAX || (size > 0 && av_new_packet(packet.get(), static_cast<int>(size)) < 0))
        return nullptr;
    return packet;
}

PacketPtr CopyPacket(const AVPacket* packet)
{
    return PacketPtr(av_packet_clone(packet));
}

int av_read_frame_fixed(AVFormatContext* context, AVPacket* packet)
{
    return av_read_frame(context, packet);
}

int64_t stream_to_global(int64_t value, AVRational timeBase)
{
    return value == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : av_rescale_q(value, timeBase, {1, AV_TIME_BASE});
}

} // namespace Ostrel::Proc

std::ostream& operator<<(std::ostream& stream, const AVPacket& packet)
{
    return stream << "packet: stream " << packet.stream_index << ", pts " << packet.pts << ", dts " << packet.dts
                  << ", duration " << packet.duration << ", size " << packet.size << ", position " << packet.pos
                  << ", flags " << packet.flags;
}
