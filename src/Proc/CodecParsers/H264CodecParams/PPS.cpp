/*
 * Parses a PPS into a record, using the SPS it refers to. The SPS supplies the picture size that
 * bounds the slice group map, the scaling lists to fall back on and the decision whether the
 * extension at the end may be read. Fields are read in bitstream order, since each read starts
 * where the last one stopped, and several decide which fields follow. A value that fails its check
 * raises and leaves the record partly filled.
 */
#include "Proc/CodecParsers/H264CodecParams/PPS.h"

#include "Proc/CodecParsers/CheckedReads.h"
#include "Proc/CodecParsers/H264CodecParams/NALUnit.h"
#include "Proc/CodecParsers/H264CodecParams/ParameterSets.h"

#include <bit>

namespace Ostrel::Proc::CodecParsers {
namespace {

namespace SliceGroupMap {

// Expects num_slice_groups_minus1 to be read already, as it sets the loop counts and the width of
// an id. Type 1 carries no further fields, so no branch handles it.
void Decode(BitsReader& reader, uint32_t mapUnits, H264_PPS& pps)
{
    pps.slice_group_map_type = ReadUE(reader, AtMost(6), "slice_group_map_type out of range");
    if (pps.slice_group_map_type == 0)
    {
        // One run for each group, the last included. The count is below MAX_SLICE_GROUPS, so the
        // index stays inside the array.
        for (size_t group = 0; group <= pps.num_slice_groups_minus1; ++group)
            pps.run_length_minus1[group] = ReadUE(reader, Below(mapUnits), "run_length_minus1 out of range");
    }
    else if (pps.slice_group_map_type == 2)
    {
        // The last group has no rectangle: it takes the map units left over by the others, hence <
        // where type 0 has <=.
        for (size_t group = 0; group < pps.num_slice_groups_minus1; ++group)
        {
            pps.top_left[group] = ReadUE(reader, Below(mapUnits), "top_left out of range");
            pps.bottom_right[group] = ReadUE(reader, Below(mapUnits), "bottom_right out of range");
        }
    }
    else if (pps.HasChangingSliceGroups())
    {
        pps.slice_group_change_direction_flag = reader.GetBit();
        pps.slice_group_change_rate_minus1 =
            ReadUE(reader, Below(mapUnits), "slice_group_change_rate_minus1 out of range");
    }
    else if (pps.slice_group_map_type == 6)
    {
        pps.pic_size_in_map_units_minus1 =
            ReadUE(reader, Exactly(mapUnits - 1), "pic_size_in_map_units_minus1 out of range");

        // The map grows as it is read, so a short unit can't claim the memory of a large picture.
        const size_t idBits = std::bit_width(pps.num_slice_groups_minus1);
        // Three groups give num_slice_groups_minus1 = 2 and ids of 2 bits. Those bits can also
        // spell 3, which the range check rejects.
        for (uint32_t i = 0; i < mapUnits; ++i)
            pps.slice_group_id.push_back(
                ReadBits(reader, idBits, AtMost(pps.num_slice_groups_minus1), "slice_group_id out of range"));
    }
}

} // namespace SliceGroupMap
} // namespace

void H264_PPS::Decode(Nalu unit, const H264_PS& store)
{
    *this = {};
    BitsReader reader(NALUToRBSP(unit));
    // Reading the header also moves the reader past the first byte, to the start of the payload.
    Require(H264NALUHeader::Read(reader).nal_unit_type == H264_NALU_PPS, "NALU is not a PPS");

    // The check sees the full 32-bit code before it is narrowed to the field, so 256 raises
    // instead of being stored as id 0.
    pic_parameter_set_id = ReadUE(reader, AtMost(MAX_ID), "pic_parameter_set_id out of range");
    seq_parameter_set_id = ReadUE(reader, AtMost(H264_SPS::MAX_ID), "seq_parameter_set_id out of range");
    // The id alone is not enough: the map size, the scaling lists and the extension check below
    // all need the SPS itself.
    const auto sps = store.FindSPS(seq_parameter_set_id);
    Require(sps != nullptr, "invalid seq_parameter_set_id in pps");

    entropy_coding_mode_flag = reader.GetBit();
    bottom_field_pic_order_in_frame_present_flag = reader.GetBit();
    num_slice_groups_minus1 = ReadUE(reader, Below(MAX_SLICE_GROUPS), "num_slice_groups_minus1 out of range");
    if (num_slice_groups_minus1 > 0)
        SliceGroupMap::Decode(reader, sps->GetPicSizeInMapUnits(), *this);
    num_ref_idx_l0_default_active_minus1 =
        ReadUE(reader, Below(H264_MAX_REFERENCES), "num_ref_idx_l0_default_active_minus1 out of range");
    num_ref_idx_l1_default_active_minus1 =
        ReadUE(reader, Below(H264_MAX_REFERENCES), "num_ref_idx_l1_default_active_minus1 out of range");
    weighted_pred_flag = reader.GetBit();
    weighted_bipred_idc = reader.GetBits<uint8_t>(2);
    pic_init_qp_minus26 = reader.GetSEGolomb();
    pic_init_qs_minus26 = reader.GetSEGolomb();
    chroma_qp_index_offset = ReadSE(reader, Between(-12, 12), "chroma_qp_index_offset out of range");
    deblocking_filter_control_present_flag = reader.GetBit();
    constrained_intra_pred_flag = reader.GetBit();
    redundant_pic_cnt_present_flag = reader.GetBit();

    // These defaults must be in place before the early return, which leaves a PPS without the
    // extension complete. The fields read after it replace them.
    ScalingList4x4 = sps->ScalingList4x4;
    ScalingList8x8 = sps->ScalingList8x8;
    second_chroma_qp_index_offset = chroma_qp_index_offset;

    // Encoders of the older profiles may leave stray bits where the High profiles go on.
    if (!reader.MoreRBSPDataBeforePadding() || !sps->AllowsPPSExtension())
        return;

    transform_8x8_mode_flag = reader.GetBit();
    pic_scaling_matrix_present_flag = reader.GetBit();
    // The lists go in holding the SPS's values, and the record goes in with
    // transform_8x8_mode_flag already read.
    if (pic_scaling_matrix_present_flag)
        pic_scaling_list_present_flag = DecodeScalingLists(reader, *sps, this, ScalingList4x4, ScalingList8x8);
    second_chroma_qp_index_offset = ReadSE(reader, Between(-12, 12), "second_chroma_qp_index_offset out of range");
}

} // namespace Ostrel::Proc::CodecParsers
