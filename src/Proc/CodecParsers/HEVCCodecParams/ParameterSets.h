#pragma once

#include "Host/Core/Blob.h"
#include "Proc/CodecParsers/HEVCCodecParams/PPS.h"
#include "Proc/CodecParsers/HEVCCodecParams/SPS.h"
#include "Proc/CodecParsers/HEVCCodecParams/VPS.h"

#include <memory>
#include <vector>

namespace Ostrel::Proc::CodecParsers {

/// The parameter sets of one stream, sorted by id, one record for each id. A unit that repeats an id
/// replaces the pointer, so whoever holds the older record keeps it unchanged.
struct HEVC_PS
{
    std::vector<std::shared_ptr<HEVC_VPS>> vps;
    std::vector<std::shared_ptr<HEVC_SPS>> sps;
    std::vector<std::shared_ptr<HEVC_PPS>> pps;

    /// From codec private data: an hvcC record, or parameter sets with start codes.
    static std::shared_ptr<HEVC_PS> FromCodecConfiguration(const boost::intrusive_ptr<IBlob>& configuration);

    /// Takes a VPS, an SPS after its VPS or a PPS after its SPS, and ignores other units. A failure changes
    /// nothing.
    void AddNALU(Nalu unit);

    /// Null for an unknown id.
    std::shared_ptr<HEVC_VPS> FindVPS(uint8_t id) const;
    std::shared_ptr<HEVC_SPS> FindSPS(uint8_t id) const;
    std::shared_ptr<HEVC_PPS> FindPPS(uint8_t id) const;
};

} // namespace Ostrel::Proc::CodecParsers
