/*
 * Reads and writes scaling list data matrix by matrix, smallest transform size first. Each matrix
 * is either a reference to another list, coded as a delta alone, or a full set of coefficients,
 * with a DC value ahead of them for the two largest sizes. Decode and Append walk the same loops,
 * so a change to the order in one needs the same change in the other.
 */
#include "Proc/CodecParsers/HEVCCodecParams/ScalingList.h"

#include "Proc/CodecParsers/CheckedReads.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"

namespace Ostrel::Proc::CodecParsers {
namespace {

constexpr size_t MatrixStep(size_t sizeId)
{
    return sizeId == 3 ? 3 : 1;
}

constexpr size_t CoefficientCount(size_t sizeId)
{
    return sizeId == 0 ? 16 : 64;
}

} // namespace

void HEVCScalingList::Decode(BitsReader& reader)
{
    for (size_t sizeId = 0; sizeId < SIZE_COUNT; ++sizeId)
    {
        for (size_t matrixId = 0; matrixId < MATRIX_COUNT; matrixId += MatrixStep(sizeId))
        {
            scaling_list_pred_mode_flag[sizeId][matrixId] = reader.GetBit();
            if (!scaling_list_pred_mode_flag[sizeId][matrixId])
            {
                // The delta counts coded matrices back from this one, so it may not reach before
                // the first. For sizeId 3 the step is divided out: matrixId 3 allows 0 or 1, not
                // 3.
                scaling_list_pred_matrix_id_delta[sizeId][matrixId] =
                    ReadUE(reader, AtMost(matrixId / MatrixStep(sizeId)), "Invalid delta in scaling list data");
                // A referring matrix has no coefficients in the stream; its DC and delta fields
                // are left as they were.
                continue;
            }
            if (sizeId >= FIRST_SIZE_WITH_DC)
            {
                scaling_list_dc_coef_minus8[sizeId - FIRST_SIZE_WITH_DC][matrixId] =
                    ReadSE(reader, Between(-7, 247), "scaling_list_dc_coef_minus8 out of range");
            }
            for (size_t i = 0; i < CoefficientCount(sizeId); ++i)
            {
                scaling_list_delta_coef[sizeId][matrixId][i] =
                    ReadSE(reader, Between(-128, 127), "scaling_list_delta_coeff out of range");
            }
        }
    }
}

void HEVCScalingList::Append(H26xBitstreamBuilder& builder) const
{
    for (size_t sizeId = 0; sizeId < SIZE_COUNT; ++sizeId)
    {
        for (size_t matrixId = 0; matrixId < MATRIX_COUNT; matrixId += MatrixStep(sizeId))
        {
            builder.AppendBit(scaling_list_pred_mode_flag[sizeId][matrixId]);
            if (!scaling_list_pred_mode_flag[sizeId][matrixId])
            {
                builder.AppendUEGolomb(scaling_list_pred_matrix_id_delta[sizeId][matrixId]);
                continue;
            }
            if (sizeId >= FIRST_SIZE_WITH_DC)
                builder.AppendSEGolomb(scaling_list_dc_coef_minus8[sizeId - FIRST_SIZE_WITH_DC][matrixId]);
            for (size_t i = 0; i < CoefficientCount(sizeId); ++i)
                builder.AppendSEGolomb(scaling_list_delta_coef[sizeId][matrixId][i]);
        }
    }
}

} // namespace Ostrel::Proc::CodecParsers
