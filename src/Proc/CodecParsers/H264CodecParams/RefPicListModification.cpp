// ref_pic_list_modification(), ITU-T H.264 7.3.3.1.

#include "Proc/CodecParsers/CheckedWrites.h"
#include "Proc/CodecParsers/H264CodecParams/SliceHeader.h"

#include <algorithm>

namespace Ostrel::Proc::CodecParsers {
namespace {

constexpr uint8_t LONG_TERM_PICTURE = 2; // lower values step through the short-term pictures
constexpr uint8_t END = H264RefPicListModification::END;

// Gives the exclusive bound for abs_diff_pic_num_minus1. With log2_max_frame_num_minus4 at 0, a
// frame gets 1 << 4 = 16 and a field 2 << 4 = 32, as fields are numbered twice as finely.
int64_t MaxPicNum(const H264SliceHeader& header)
{
    // The SPS of a header that is being written may be the caller's own, and hold anything.
    const int frameNumBits = std::min(header.sps->log2_max_frame_num_minus4 + 4, 32);
    // The 64-bit operand matters at the cap, where a field gives 2 << 32, too large for 32 bits.
    return int64_t{header.field_pic_flag ? 2 : 1} << frameNumBits;
}

// Stores operations up to and including END, so that AppendList can later find the end of the list
// without a separate count.
void DecodeList(BitsReader& reader, const H264SliceHeader& header, size_t lastIndex, H264RefPicListModifications& list)
{
    // The extra round is for END: a lastIndex of 0 allows one operation and then the terminator.
    // The list needs room for lastIndex + 2 entries.
    for (size_t i = 0; i <= lastIndex + 1; ++i)
    {
        auto& operation = list[i];
        operation.modification_of_pic_nums_idc =
            ReadUE(reader, AtMost(END), "modification_of_pic_nums_idc out of range");
        if (operation.modification_of_pic_nums_idc == END)
            return;
        if (operation.modification_of_pic_nums_idc == LONG_TERM_PICTURE)
            operation.long_term_pic_num =
                ReadUE(reader, Below(header.sps->max_num_ref_frames), "long_term_pic_num out of range");
        else
            operation.abs_diff_pic_num_minus1 =
                ReadUE(reader, Below(MaxPicNum(header)), "abs_diff_pic_num_minus1 out of range");
    }
    // Reached only when lastIndex + 2 entries were read and none of them was END.
    Raise<BitstreamException>("reference count overflow");
}

// Applies the same limits as DecodeList, because the header may have been filled in by a caller
// instead of being parsed.
void AppendList(H26xBitstreamBuilder& builder, const H264SliceHeader& header, size_t lastIndex,
                const H264RefPicListModifications& list)
{
    for (size_t i = 0; i <= lastIndex + 1; ++i)
    {
        const auto& operation = list[i];
        WriteUE(builder, operation.modification_of_pic_nums_idc, AtMost(END),
                "modification_of_pic_nums_idc out of range");
        if (operation.modification_of_pic_nums_idc == END)
            return;
        if (operation.modification_of_pic_nums_idc == LONG_TERM_PICTURE)
            builder.AppendUEGolomb(Checked(operation.long_term_pic_num, Below(header.sps->max_num_ref_frames),
                                           "long_term_pic_num out of range"));
        else
            builder.AppendUEGolomb(Checked(operation.abs_diff_pic_num_minus1, Below(MaxPicNum(header)),
                                           "abs_diff_pic_num_minus1 out of range"));
    }
    // A list without END within the permitted entries cannot be written, as a parser would take
    // the fields that follow for more operations.
    Raise<BitstreamException>("reference count overflow");
}

} // namespace

// Depends on field_pic_flag, the active reference counts and the SPS, so those have to be in place
// first. When a flag is 0 the matching list is left untouched.
void H264SliceHeader::DecodeRefPicListModification(BitsReader& reader)
{
    ref_pic_list_modification_flag_l0 = reader.GetBit();
    if (ref_pic_list_modification_flag_l0)
        DecodeList(reader, *this, num_ref_idx_l0_active_minus1, ref_pic_list_modification_l0);
    // Slices that are not bipredictive have no list 1, and its flag is absent from the bitstream
    // too, not merely 0.
    if (!IsBipredictive())
        return;
    ref_pic_list_modification_flag_l1 = reader.GetBit();
    if (ref_pic_list_modification_flag_l1)
        DecodeList(reader, *this, num_ref_idx_l1_active_minus1, ref_pic_list_modification_l1);
}

void H264SliceHeader::AppendRefPicListModification(H26xBitstreamBuilder& builder) const
{
    builder.AppendBit(ref_pic_list_modification_flag_l0);
    if (ref_pic_list_modification_flag_l0)
        AppendList(builder, *this, num_ref_idx_l0_active_minus1, ref_pic_list_modification_l0);
    if (!IsBipredictive())
        return;
    builder.AppendBit(ref_pic_list_modification_flag_l1);
    if (ref_pic_list_modification_flag_l1)
        AppendList(builder, *this, num_ref_idx_l1_active_minus1, ref_pic_list_modification_l1);
}

} // namespace Ostrel::Proc::CodecParsers
