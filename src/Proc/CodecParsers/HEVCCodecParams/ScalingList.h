#pragma once

#include <array>
#include <cstdint>

namespace Ostrel::Proc::CodecParsers {

class BitsReader;
class H26xBitstreamBuilder;

/// scaling_list_data(), ITU-T H.265 7.3.4, as coded: no scaling factors are derived. The arrays go by
/// sizeId and matrixId; sizeId 3 uses matrixId 0 and 3 only. Unlike other Exp-Golomb values, these are
/// checked as decoded, before they are cut to the width of their fields.
struct HEVCScalingList
{
    static constexpr uint8_t SIZE_COUNT = 4;
    static constexpr uint8_t MATRIX_COUNT = 6;
    static constexpr uint8_t FIRST_SIZE_WITH_DC = 2;

    template <class T>
    using PerMatrix = std::array<T, MATRIX_COUNT>;

    std::array<PerMatrix<uint8_t>, SIZE_COUNT> scaling_list_pred_mode_flag;
    std::array<PerMatrix<uint8_t>, SIZE_COUNT> scaling_list_pred_matrix_id_delta;
    std::array<PerMatrix<int16_t>, SIZE_COUNT - FIRST_SIZE_WITH_DC> scaling_list_dc_coef_minus8; ///< by sizeId - 2
    std::array<PerMatrix<std::array<int8_t, 64>>, SIZE_COUNT> scaling_list_delta_coef;

    void Decode(BitsReader& reader);
    void Append(H26xBitstreamBuilder& builder) const;
};

} // namespace Ostrel::Proc::CodecParsers
