#pragma once

// The decoder configuration records of ISO/IEC 14496-15: avcC for H.264, hvcC for HEVC.

#include "Host/Core/Blob.h"
#include "Proc/CodecParsers/Nalu.h"

namespace Ostrel::Proc::CodecParsers {

/// The first byte of either record.
constexpr uint8_t CONFIGURATION_VERSION = 1;

/// What a record says about framing, and its units as views of the record. None of them is empty.
struct RecordContents
{
    size_t lengthSize = 0;
    std::vector<Nalu> nalus;
};

/// Neither looks at the version, and neither decodes the units.
RecordContents ReadAVCC(std::span<const uint8_t> record);
RecordContents ReadHVCC(std::span<const uint8_t> record);

/// A record of the SPSs and PPSs among the units. They are decoded in the order given, so a PPS has to
/// follow its SPS. Profile and level are those of the SPS with the lowest id.
boost::intrusive_ptr<IBlob> NalusToAVCC(const std::vector<Nalu>& nalus, size_t lengthSize);

/// A record of the VPSs, SPSs, PPSs and SEI among the units. The parameter sets are decoded in the order
/// given. The fixed fields are those of the VPS and the SPS with the lowest ids.
boost::intrusive_ptr<IBlob> NalusToHVCC(const std::vector<Nalu>& nalus, size_t lengthSize);

} // namespace Ostrel::Proc::CodecParsers
