// pred_weight_table(), ITU-T H.264 7.3.3.2.

#include "Proc/CodecParsers/BitsReader.h"
#include "Proc/CodecParsers/H264CodecParams/SliceHeader.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"

namespace Ostrel::Proc::CodecParsers {
namespace {

// Both denominators are shift counts that the standard limits to 0 to 7, so the largest stands for
// weights in units of 1/128.
constexpr uint32_t MAX_LOG2_WEIGHT_DENOM = 7;

// An out-of-range value raises nothing: 7 is kept, 8 becomes 0, and the reader has moved past the
// code either way.
uint8_t ReadLog2WeightDenom(BitsReader& reader)
{
    const uint32_t value = reader.GetUEGolomb();
    return value <= MAX_LOG2_WEIGHT_DENOM ? value : 0;
}

// Reads entries 0 to lastIndex, so a lastIndex of 0 still reads one. Under a 0 flag the weight and
// offset keep what the table held before, so they mean something only where the flag is set.
void DecodeWeights(BitsReader& reader, size_t lastIndex, bool hasChroma, H264PredWeightTable& table)
{
    for (size_t i = 0; i <= lastIndex; ++i)
    {
        table.luma_weight_flag[i] = reader.GetBit();
        if (table.luma_weight_flag[i])
        {
            table.luma_weight[i] = reader.GetSEGolomb();
            table.luma_offset[i] = reader.GetSEGolomb();
        }
        if (!hasChroma)
            continue;
        table.chroma_weight_flag[i] = reader.GetBit();
        if (table.chroma_weight_flag[i])
        {
            // One flag covers both chroma components: j is 0 for Cb and 1 for Cr.
            for (size_t j = 0; j < 2; ++j)
            {
                table.chroma_weight[i][j] = reader.GetSEGolomb();
                table.chroma_offset[i][j] = reader.GetSEGolomb();
            }
        }
    }
}

// Has to keep the order and conditions of DecodeWeights, because each flag tells a parser whether
// weight codes follow it.
void AppendWeights(H26xBitstreamBuilder& builder, size_t lastIndex, bool hasChroma, const H264PredWeightTable& table)
{
    for (size_t i = 0; i <= lastIndex; ++i)
    {
        builder.AppendBit(table.luma_weight_flag[i]);
        if (table.luma_weight_flag[i])
        {
            builder.AppendSEGolomb(table.luma_weight[i]);
            builder.AppendSEGolomb(table.luma_offset[i]);
        }
        if (!hasChroma)
            continue;
        builder.AppendBit(table.chroma_weight_flag[i]);
        if (table.chroma_weight_flag[i])
        {
            for (size_t j = 0; j < 2; ++j)
            {
                builder.AppendSEGolomb(table.chroma_weight[i][j]);
                builder.AppendSEGolomb(table.chroma_offset[i][j]);
            }
        }
    }
}

} // namespace

bool H264SliceHeader::HasPredWeightTable() const
{
    if (IsIntra())
        return false;
    // For bipredictive slices only the value 1 puts explicit weights in the slice header. With 2
    // the decoder derives them from picture distances, so no table is sent.
    return IsBipredictive() ? pps->weighted_bipred_idc == 1 : pps->weighted_pred_flag != 0;
}

// The SPS and the active reference counts have to be set before this call, since they decide which
// fields are present and how many entries are consumed.
void H264SliceHeader::DecodePredWeightTable(BitsReader& reader)
{
    const bool hasChroma = sps->GetChromaArrayType() != 0;
    luma_log2_weight_denom = ReadLog2WeightDenom(reader);
    if (hasChroma)
        chroma_log2_weight_denom = ReadLog2WeightDenom(reader);
    DecodeWeights(reader, num_ref_idx_l0_active_minus1, hasChroma, pred_weight_table_l0);
    if (IsBipredictive())
        DecodeWeights(reader, num_ref_idx_l1_active_minus1, hasChroma, pred_weight_table_l1);
}

void H264SliceHeader::AppendPredWeightTable(H26xBitstreamBuilder& builder) const
{
    const bool hasChroma = sps->GetChromaArrayType() != 0;
    builder.AppendUEGolomb(luma_log2_weight_denom);
    if (hasChroma)
        builder.AppendUEGolomb(chroma_log2_weight_denom);
    AppendWeights(builder, num_ref_idx_l0_active_minus1, hasChroma, pred_weight_table_l0);
    if (IsBipredictive())
        AppendWeights(builder, num_ref_idx_l1_active_minus1, hasChroma, pred_weight_table_l1);
}

} // namespace Ostrel::Proc::CodecParsers
