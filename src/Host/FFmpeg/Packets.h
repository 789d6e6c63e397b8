#pragma once

#include "Host/FFmpeg/FFmpeg.h"

#include <iosfwd>
#include <memory>
#include <span>

namespace Ostrel::Proc {

/// Frees the packet, if any, and sets the pointer to null.
void ReleasePacket(AVPacket** packet);

struct PacketDeleter
{
    void operator()(AVPacket* packet) const { ReleasePacket(&packet); }
};

using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

/// A packet with `size` payload bytes that are still to be filled; null when it can't be allocated.
PacketPtr CreatePacket(size_t size);

/// A packet with the same properties and a reference to the same payload; null when it can't be allocated.
PacketPtr CopyPacket(const AVPacket* packet);

inline std::span<const uint8_t> GetPayload(const AVPacket& packet)
{
    return {packet.data, static_cast<size_t>(packet.size)};
}

/// Reads the next packet of the input; a negative result is its end or an error.
int av_read_frame_fixed(AVFormatContext* context, AVPacket* packet);

/// A timestamp or duration in microseconds. AV_NOPTS_VALUE stays, and stands for a result out of range.
int64_t stream_to_global(int64_t value, AVRational timeBase);

} // namespace Ostrel::Proc

/// A one-line dump for the log.
std::ostream& operator<<(std::ostream& stream, const AVPacket& packet);
