/*
 * Parses the scaling lists of an SPS or PPS and fills in those that are not sent. Each list is
 * either copied from a fallback, replaced by the standard's default, or rebuilt from coded
 * differences. The bitstream uses zigzag order, but the defaults and the results are kept in
 * raster order, so whole lists can be copied without reordering. Lists have to be decoded in
 * bitstream order, since a chroma list may copy the one decoded for the component before it.
 */
#include "Proc/CodecParsers/H264CodecParams/ScalingLists.h"

#include "Proc/CodecParsers/CheckedReads.h"
#include "Proc/CodecParsers/H264CodecParams/PPS.h"
#include "Proc/CodecParsers/H264CodecParams/SPS.h"

#include <algorithm>

namespace Ostrel::Proc::CodecParsers {
namespace {

template <size_t Size>
using List = std::array<uint8_t, Size>;

// The raster position of each index of the frame scans, 8.5.6 and 8.5.7.
constexpr List<16> ZIGZAG_4X4 = {0, 1, 4, 8, 5, 2, 3, 6, 9, 12, 13, 10, 7, 11, 14, 15};
constexpr List<64> ZIGZAG_8X8 = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                                 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                                 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Takes any size other than 16 as 8x8. For a 4x4 list index 2 maps to 4, the first column of the
// second row.
constexpr size_t RasterPosition(size_t listSize, size_t index)
{
    return listSize == ZIGZAG_4X4.size() ? ZIGZAG_4X4[index] : ZIGZAG_8X8[index];
}

template <size_t Size>
constexpr List<Size> InRasterOrder(const List<Size>& scanned)
{
    List<Size> raster{};
    for (size_t i = 0; i < Size; ++i)
        raster[RasterPosition(Size, i)] = scanned[i];
    return raster;
}

// Tables 7-3 and 7-4: intra, then inter.
constexpr std::array DEFAULT_4X4 = {
    InRasterOrder<16>({6, 13, 13, 20, 20, 20, 28, 28, 28, 28, 32, 32, 32, 37, 37, 42}),
    InRasterOrder<16>({10, 14, 14, 20, 20, 20, 24, 24, 24, 24, 27, 27, 27, 30, 30, 34}),
};
constexpr std::array DEFAULT_8X8 = {
    InRasterOrder<64>({6,  10, 10, 13, 11, 13, 16, 16, 16, 16, 18, 18, 18, 18, 18, 23, 23, 23, 23, 23, 23, 25,
                       25, 25, 25, 25, 25, 25, 27, 27, 27, 27, 27, 27, 27, 27, 29, 29, 29, 29, 29, 29, 29, 31,
                       31, 31, 31, 31, 31, 33, 33, 33, 33, 33, 36, 36, 36, 36, 38, 38, 38, 40, 40, 42}),
    InRasterOrder<64>({9,  13, 13, 15, 13, 15, 17, 17, 17, 17, 19, 19, 19, 19, 19, 21, 21, 21, 21, 21, 21, 22,
                       22, 22, 22, 22, 22, 22, 24, 24, 24, 24, 24, 24, 24, 24, 25, 25, 25, 25, 25, 25, 25, 27,
                       27, 27, 27, 27, 27, 28, 28, 28, 28, 28, 30, 30, 30, 30, 32, 32, 32, 33, 33, 35}),
};

// Slots 0 to 2 are intra Y, Cb and Cr, and 3 to 5 the same for inter. So slot / 3 picks the
// default, and slot % 3 is 0 for luma.
constexpr unsigned COMPONENTS = 3;

// Table 7-2: a chroma list falls back to the list before it. A luma list falls back to the sequence's
// when there is one (rule B), else to the default (rule A).
template <class Lists>
std::span<const uint8_t> Fallback(const Lists& lists, unsigned slot, const Lists* sequenceLists,
                                  std::span<const uint8_t> defaultList)
{
    if (slot % COMPONENTS != 0)
        return lists[slot - 1];
    return sequenceLists ? (*sequenceLists)[slot] : defaultList;
}

} // namespace

uint16_t DecodeScalingList(BitsReader& reader, std::span<uint8_t> list, std::span<const uint8_t> defaultList,
                           std::span<const uint8_t> fallback, unsigned index)
{
    // An absent list is still filled, but its present bit stays 0.
    if (!reader.GetBit())
    {
        std::ranges::copy(fallback, list.begin());
        return 0;
    }

    int lastScale = 8;
    int nextScale = 8;
    for (size_t j = 0; j < list.size(); ++j)
    {
        // Adding 256 keeps the dividend positive: 1 - 128 + 256 = 129. Once nextScale is 0 no more
        // differences are read, and the last scale fills the rest of the list.
        if (nextScale != 0)
            nextScale = (lastScale + ReadSE(reader, Between(-128, 127), "Delta scale is invalid") + 256) % 256;
        // A first difference of -8 gives 8 - 8 = 0 and selects the default list. The list still
        // counts as present, so the flag bit is returned.
        if (j == 0 && nextScale == 0) // useDefaultScalingMatrixFlag
        {
            std::ranges::copy(defaultList, list.begin());
            break;
        }
        if (nextScale != 0)
            lastScale = nextScale;
        list[RasterPosition(list.size(), j)] = lastScale;
    }
    return 1U << index;
}

uint16_t DecodeScalingLists(BitsReader& reader, const H264_SPS& sps, const H264_PPS* pps, H264ScalingLists4x4& lists4x4,
                            H264ScalingLists8x8& lists8x8)
{
    // Rule B applies only to a PPS whose SPS sent a matrix. Otherwise luma falls back to the
    // default lists, not to the flat ones in the SPS.
    const bool ruleB = pps && sps.seq_scaling_matrix_present_flag;
    uint16_t presentFlags = 0;
    unsigned index = 0;

    for (unsigned slot = 0; slot < lists4x4.size(); ++slot)
    {
        const auto& defaultList = DEFAULT_4X4[slot / COMPONENTS];
        const auto fallback = Fallback(lists4x4, slot, ruleB ? &sps.ScalingList4x4 : nullptr, defaultList);
        presentFlags |= DecodeScalingList(reader, lists4x4[slot], defaultList, fallback, index++);
    }
    // A PPS without the 8x8 transform carries no 8x8 lists, and lists8x8 is left as it was. An SPS
    // has no such switch and goes on.
    if (pps && !pps->transform_8x8_mode_flag)
        return presentFlags;

    // Chroma uses 8x8 lists only in 4:4:4; in other formats just the two luma lists are sent.
    for (unsigned i = 0; i < (sps.chroma_format_idc == 3 ? 6 : 2); ++i)
    {
        // The bitstream alternates intra and inter, while slots group them: i from 0 to 5 gives
        // slots 0, 3, 1, 4, 2, 5. Slot - 1 is therefore decoded before any chroma slot needs it.
        // The flag bits follow bitstream order, not slot order.
        const unsigned slot = i % 2 * COMPONENTS + i / 2;
        const auto& defaultList = DEFAULT_8X8[slot / COMPONENTS];
        const auto fallback = Fallback(lists8x8, slot, ruleB ? &sps.ScalingList8x8 : nullptr, defaultList);
        presentFlags |= DecodeScalingList(reader, lists8x8[slot], defaultList, fallback, index++);
    }
    return presentFlags;
}

} // namespace Ostrel::Proc::CodecParsers
