// dec_ref_pic_marking(), ITU-T H.264 7.3.3.3.

#include "Proc/CodecParsers/CheckedWrites.h"
#include "Proc/CodecParsers/H264CodecParams/SliceHeader.h"

namespace Ostrel::Proc::CodecParsers {
namespace {

// memory_management_control_operation, Table 7-9.
enum Operation : uint8_t
{
    UNMARK_SHORT_TERM = 1,
    UNMARK_LONG_TERM = 2,
    // The one operation with two operands: the picture number difference, then the long-term index
    // to assign.
    SHORT_TERM_TO_LONG_TERM = 3,
    // Its operand is the highest index plus 1, so 0 means that no long-term index may be used.
    LIMIT_LONG_TERM_INDEX = 4,
    // Has no operand, so it passes through DecodeOperation and AppendOperation without matching a
    // branch.
    UNMARK_ALL = 5,
    CURRENT_TO_LONG_TERM = 6,
};

// Reads the operation code and then just the operands it calls for; the other fields of the entry
// keep their values. The order of the branches is the bitstream order, which matters for
// SHORT_TERM_TO_LONG_TERM, as it takes both the first and the third.
void DecodeOperation(BitsReader& reader, uint8_t frames, H264MemoryManagementOperation& entry)
{
    const uint32_t operation =
        ReadUE(reader, AtMost(CURRENT_TO_LONG_TERM), "memory_management_control_operation out of range");
    entry.memory_management_control_operation = operation;
    if (operation == UNMARK_SHORT_TERM || operation == SHORT_TERM_TO_LONG_TERM)
        entry.difference_of_pic_nums_minus1 = reader.GetUEGolomb();
    if (operation == UNMARK_LONG_TERM)
        entry.long_term_pic_num = ReadUE(reader, Below(frames), "long_term_pic_num out of range");
    if (operation == SHORT_TERM_TO_LONG_TERM || operation == CURRENT_TO_LONG_TERM)
        entry.long_term_frame_idx = ReadUE(reader, Below(frames), "long_term_frame_idx out of range");
    // The bound is inclusive because the value is an index plus 1: with 4 reference frames the
    // indices run from 0 to 3, and this field from 0 to 4.
    if (operation == LIMIT_LONG_TERM_INDEX)
        entry.max_long_term_frame_idx_plus1 =
            ReadUE(reader, AtMost(frames), "max_long_term_frame_idx_plus1 out of range");
}

// The branches have to stay in step with DecodeOperation, or a parser would assign the operands to
// the wrong fields.
void AppendOperation(H26xBitstreamBuilder& builder, uint8_t frames, const H264MemoryManagementOperation& entry)
{
    const uint32_t operation = entry.memory_management_control_operation;
    builder.AppendUEGolomb(
        Checked(operation, AtMost(CURRENT_TO_LONG_TERM), "memory_management_control_operation out of range"));
    if (operation == UNMARK_SHORT_TERM || operation == SHORT_TERM_TO_LONG_TERM)
        builder.AppendUEGolomb(entry.difference_of_pic_nums_minus1);
    if (operation == UNMARK_LONG_TERM)
        WriteUE(builder, entry.long_term_pic_num, Below(frames), "long_term_pic_num out of range");
    if (operation == SHORT_TERM_TO_LONG_TERM || operation == CURRENT_TO_LONG_TERM)
        WriteUE(builder, entry.long_term_frame_idx, Below(frames), "long_term_frame_idx out of range");
    if (operation == LIMIT_LONG_TERM_INDEX)
        WriteUE(builder, entry.max_long_term_frame_idx_plus1, AtMost(frames),
                "max_long_term_frame_idx_plus1 out of range");
}

} // namespace

void H264SliceHeader::DecodeRefPicMarking(BitsReader& reader)
{
    // An IDR picture carries just these two flags, since it drops all earlier reference pictures
    // and leaves nothing for single operations to act on.
    if (IsIDR())
    {
        no_output_of_prior_pics_flag = reader.GetBit();
        long_term_reference_flag = reader.GetBit();
        return;
    }
    adaptive_ref_pic_marking_mode_flag = reader.GetBit();
    // Without the adaptive mode the decoder uses sliding-window marking, which needs no operations
    // in the header.
    if (!adaptive_ref_pic_marking_mode_flag)
        return;
    for (auto& entry : memory_management_control_operations)
    {
        DecodeOperation(reader, sps->max_num_ref_frames, entry);
        // The test comes after the decoding so that END itself is stored, where
        // AppendRefPicMarking looks for it.
        if (entry.memory_management_control_operation == H264MemoryManagementOperation::END)
            return;
    }
    // The array has to hold END as well, so a list that fills every entry with other operations
    // ends here.
    Raise<BitstreamException>("Too many memory management control operations");
}

void H264SliceHeader::AppendRefPicMarking(H26xBitstreamBuilder& builder) const
{
    if (IsIDR())
    {
        builder.AppendBit(no_output_of_prior_pics_flag);
        builder.AppendBit(long_term_reference_flag);
        return;
    }
    builder.AppendBit(adaptive_ref_pic_marking_mode_flag);
    if (!adaptive_ref_pic_marking_mode_flag)
        return;
    // Writes entries through the first END; whatever lies behind it in the array is ignored.
    for (const auto& entry : memory_management_control_operations)
    {
        AppendOperation(builder, sps->max_num_ref_frames, entry);
        if (entry.memory_management_control_operation == H264MemoryManagementOperation::END)
            return;
    }
    Raise<BitstreamException>("Too many memory management control operations");
}

} // namespace Ostrel::Proc::CodecParsers
