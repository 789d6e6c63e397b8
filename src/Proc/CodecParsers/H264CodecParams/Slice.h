#pragma once

#include "Proc/CodecParsers/H264CodecParams/SliceHeader.h"

namespace Ostrel::Proc::CodecParsers {

/// A whole VCL NAL unit. Data partitions B and C are taken to begin with a slice header like the
/// other types, although ITU-T H.264 7.3.2.9 gives them none.
struct H264Slice : H264SliceHeader
{
    uint32_t slice_id = 0; ///< of a data partition

    /// As read behind the slice_id of partitions B and C. Append writes the header's values there.
    uint8_t colour_plane_id = 0;
    uint8_t redundant_pic_cnt = 0;

    /// The RBSP from the first byte of slice_data() to its end, trailing bits included. Empty for CAVLC.
    std::vector<uint8_t> slice_data;

    /// Null for a unit that is no VCL unit.
    static std::shared_ptr<H264Slice> Create(const H264_PS& store, Nalu unit);

    /// Resets the record first.
    void Decode(Nalu unit, const H264_PS& store);

    /// Writes the whole unit, for CABAC only. The builder stays inside the unit, with nothing pending.
    void Append(H26xBitstreamBuilder& builder) const;
};

} // namespace Ostrel::Proc::CodecParsers
