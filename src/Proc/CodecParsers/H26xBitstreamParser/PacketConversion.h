#pragma once

#include "Proc/CodecParsers/H26xBitstreamParser/Parsers.h"

namespace Ostrel::Proc {
class IDataPacket;
}

namespace Ostrel::Proc::CodecParsers {

/// Gives a packet of the source configuration the framing of the destination, filtering its units on the
/// way. For Annex B, a key frame without parameter sets gets the destination's units in front.
/// A packet that needs no change is returned itself; a new one has its times, flags and side data.
boost::intrusive_ptr<IDataPacket> ConvertPacketFromSourceToDestinationFormat(
    const boost::intrusive_ptr<IDataPacket>& packet, const std::shared_ptr<H264Parser>& source,
    const std::shared_ptr<H264Parser>& destination, const NaluFilter& filter);

boost::intrusive_ptr<IDataPacket> ConvertPacketFromSourceToDestinationFormat(
    const boost::intrusive_ptr<IDataPacket>& packet, const std::shared_ptr<HEVCParser>& source,
    const std::shared_ptr<HEVCParser>& destination, const NaluFilter& filter);

} // namespace Ostrel::Proc::CodecParsers
