/*
 * Turns a packet from one framing into another, and avoids the copy where the packet can stay as
 * it is. Both public overloads lead to Convert, which parses the payload with the source's
 * framing, filters the units and lets a maker lay them out in a new packet. Units stay views until
 * that last step, so the old packet, the filter result and the destination must live until then.
 */
#include "Proc/CodecParsers/H26xBitstreamParser/PacketConversion.h"

#include "Host/Proc/DataPacket.h"
#include "Proc/CodecParsers/CheckedReads.h"
#include "Proc/CodecParsers/H26xBitstreamParser/Framing.h"

namespace Ostrel::Proc::CodecParsers {
namespace {

using DataPacketPtr = boost::intrusive_ptr<IDataPacket>;

/// A packet like the original, with the maker's bytes as its payload.
template <class Maker>
DataPacketPtr WithPayload(const IDataPacket& original, const Maker& maker)
{
    // The maker's size is final, so Write can fill the payload without growing it.
    PacketPtr packet = CreatePacket(maker.GetSize());
    if (!packet)
        RaiseOutOfMemory("Can't allocate packet", maker.GetSize());
    maker.Write(packet->data);
    if (av_packet_copy_props(packet.get(), original.GetAVPacket()) != 0)
        Raise<Exception>("Can't copy packet properties");

    auto result = DataPacketFF::Create(std::move(packet), MediaType::Video, original.GetPts(), original.GetDts(),
                                       original.GetDuration());
    result->SetRandomAccess(original.GetRandomAccess());
    return result;
}

DataPacketPtr Convert(const DataPacketPtr& packet, const H26xParser& source, const H26xParser& destination,
                      const NaluFilter& filter)
{
    // Prefix sizes count as framing too: going from 4-byte to 2-byte prefixes rewrites the packet,
    // while two Annex B parsers compare equal.
    const bool sameFraming = source.GetFraming() == destination.GetFraming();
    const bool needsParameterSets = destination.IsAnnexB() && packet->IsKeyFrame();
    // Taken before any parsing, so the payload is not examined on this path.
    if (sameFraming && !filter && !needsParameterSets)
        return packet;

    const auto parsed = source.CreatePacketParser(packet->GetPayload());
    FilteredNalus filtered = ApplyNaluFilter(parsed->GetNalus(), filter);
    const bool unchanged = sameFraming && !filtered.IsModified();
    auto& nalus = filtered.nalus;

    if (!destination.IsAnnexB())
        return unchanged ? packet : WithPayload(*packet, BlobMp4Maker(nalus, destination.GetNaluLengthSize()));

    Require(destination.IsCodecConfiguration(), "Codec configuration is not available");
    // One parameter set of any kind in the packet is enough to prevent the insertion. The test
    // looks at the units as they arrived, before filtering, and the inserted ones do not pass
    // through the filter. They go in front because a decoder needs them before the slices.
    if (needsParameterSets && !parsed->HasParameterSets())
        nalus.insert(nalus.begin(), destination.GetNalus().begin(), destination.GetNalus().end());
    else if (unchanged)
        return packet;
    return WithPayload(*packet, BlobAnnexBMaker(nalus));
}

} // namespace

DataPacketPtr ConvertPacketFromSourceToDestinationFormat(const DataPacketPtr& packet,
                                                         const std::shared_ptr<H264Parser>& source,
                                                         const std::shared_ptr<H264Parser>& destination,
                                                         const NaluFilter& filter)
{
    return Convert(packet, *source, *destination, filter);
}

DataPacketPtr ConvertPacketFromSourceToDestinationFormat(const DataPacketPtr& packet,
                                                         const std::shared_ptr<HEVCParser>& source,
                                                         const std::shared_ptr<HEVCParser>& destination,
                                                         const NaluFilter& filter)
{
    return Convert(packet, *source, *destination, filter);
}

} // namespace Ostrel::Proc::CodecParsers
