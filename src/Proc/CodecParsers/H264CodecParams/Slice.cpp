/*
 * Reads a slice NAL unit into a record and writes it back. Decode unescapes the entire unit, lets
 * DecodeHeader consume the header from the reader, takes the partition fields from the same
 * position and, for CABAC, keeps the remaining bytes. Append follows the same order through the
 * builder, so the two must change together.
 */
#include "Proc/CodecParsers/H264CodecParams/Slice.h"

#include "Proc/CodecParsers/CheckedReads.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"

namespace Ostrel::Proc::CodecParsers {
namespace {

bool IsResidualPartition(uint32_t nal_unit_type)
{
    return nal_unit_type == H264_NALU_PARTITION_B || nal_unit_type == H264_NALU_PARTITION_C;
}

bool IsPartition(uint32_t nal_unit_type)
{
    return nal_unit_type == H264_NALU_PARTITION_A || IsResidualPartition(nal_unit_type);
}

} // namespace

std::shared_ptr<H264Slice> H264Slice::Create(const H264_PS& store, Nalu unit)
{
    if (!IsH264VCL(GetH264NALUType(unit)))
        return nullptr;
    auto slice = std::make_shared<H264Slice>();
    slice->Decode(unit, store);
    return slice;
}

void H264Slice::Decode(Nalu unit, const H264_PS& store)
{
    *this = {};
    BitsReader reader(NALUToRBSP(WithoutClosingEscape(unit)));
    DecodeHeader(reader, store);

    if (IsPartition(nal_unit_type))
        slice_id = reader.GetUEGolomb();
    if (IsResidualPartition(nal_unit_type))
    {
        if (sps->separate_colour_plane_flag)
            colour_plane_id = reader.GetBits<uint8_t>(2);
        if (pps->redundant_pic_cnt_present_flag)
            redundant_pic_cnt = reader.GetUEGolomb();
    }

    if (pps->entropy_coding_mode_flag)
    {
        // CABAC data starts on a byte boundary, so it can be kept as whole bytes. They are copied
        // because the reader ends with this call.
        reader.ByteAlign(); // cabac_alignment_one_bit
        const size_t size = reader.BitsRemaining() / 8;
        const uint8_t* data = reader.GetBytes(size);
        slice_data.assign(data, data + size);
    }
}

void H264Slice::Append(H26xBitstreamBuilder& builder) const
{
    // Needed before the next line reads pps; a default-constructed record has none.
    RequireParameterSets();
    Require(pps->entropy_coding_mode_flag, "Serialization for the CAVLC entropy coding method is not implemented");
    AppendHeader(builder);

    if (IsPartition(nal_unit_type))
        builder.AppendUEGolomb(slice_id);
    if (IsResidualPartition(nal_unit_type))
    {
        if (sps->separate_colour_plane_flag)
            builder.AppendU64(H264SliceHeader::colour_plane_id, 2);
        if (pps->redundant_pic_cnt_present_flag)
            builder.AppendUEGolomb(H264SliceHeader::redundant_pic_cnt);
    }

    while (!builder.IsByteAligned())
        builder.AppendBit(true); // cabac_alignment_one_bit
    for (const uint8_t byte : slice_data)
        builder.AppendU64(byte, 8);
    // slice_data already holds the trailing bits, so FinishNALU would add a second stop bit. The
    // flush comes first because EscapeTrailingZeros refuses pending bits.
    builder.FlushPendingBits();
    builder.EscapeTrailingZeros();
}

} // namespace Ostrel::Proc::CodecParsers
