/*
 * Moves AAC frames into and out of ADTS framing. Extraction yields the header as a blob, while
 * insertion and removal both end in Repack, which joins a header span (empty for removal) and a
 * frame span in a new packet. Insertion first gets a header whose length field counts both parts,
 * so one stored header can serve frames of different sizes.
 */
#include "Host/Core/Exception.h"
#include "Host/Proc/BlobFF.h"
#include "Proc/CodecParsers/AACCodecParser.h"

#include <algorithm>

namespace Ostrel::Proc::CodecParsers {
namespace {

// A packet like the source that holds the header and the frame.
boost::intrusive_ptr<IDataPacket> Repack(const IDataPacket& source, std::span<const uint8_t> header,
                                         std::span<const uint8_t> frame)
{
    PacketPtr packet = CreatePacket(header.size() + frame.size());
    if (!packet)
        Raise<Exception>("Can't allocate new AVPacket");
    // This carries over timestamps, flags and side data but not the payload, which has to be
    // copied separately.
    if (av_packet_copy_props(packet.get(), source.GetAVPacket()) != 0)
        Raise<Exception>("Can't copy packet properties");
    // The inner copy returns the position just past the header, where the frame begins; with an
    // empty header that is packet->data itself.
    std::ranges::copy(frame, std::ranges::copy(header, packet->data).out);
    return DataPacketFF::Create(std::move(packet), MediaType::Audio, source.GetPts(), source.GetDts(),
                                source.GetDuration());
}

} // namespace

boost::intrusive_ptr<IBlob> ExtractADTSHeader(const AVPacket* packet)
{
    const auto payload = GetPayload(*packet);
    size_t size = 0;
    try
    {
        size = GetADTSHeaderSize(payload);
    }
    catch (const Core::CoreException&)
    {
        return nullptr; // the packet ends inside its PCE
    }
    if (size == 0 || size > payload.size())
        return nullptr;
    return BlobFF::Create(payload.first(size));
}

boost::intrusive_ptr<IDataPacket> InsertADTSHeader(const boost::intrusive_ptr<IDataPacket>& packet,
                                                   const boost::intrusive_ptr<IBlob>& header, bool wholeHeader)
{
    const auto frame = GetPayload(*packet->GetAVPacket());
    // Without wholeHeader only the fixed part goes in, so a PCE stored behind it is neither
    // written nor counted in the frame length.
    const size_t headerSize = wholeHeader ? GetBytes(header).size() : ADTS_HEADER_SIZE;
    const auto sizedHeader = SetADTSFrameLength(header, headerSize + frame.size());
    return Repack(*packet, sizedHeader->GetBytes().first(headerSize), frame);
}

boost::intrusive_ptr<IDataPacket> RemoveADTSHeader(const boost::intrusive_ptr<IDataPacket>& packet)
{
    const auto payload = GetPayload(*packet->GetAVPacket());
    const size_t headerSize = GetADTSHeaderSize(payload);
    // Equality raises too, since no frame would be left.
    if (payload.size() <= headerSize)
        Raise<Exception>("The packet is smaller than header to remove");
    return Repack(*packet, {}, payload.subspan(headerSize));
}

} // namespace Ostrel::Proc::CodecParsers
