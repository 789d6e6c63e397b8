/*
 * Reads and writes the leading fields of the video usability information in H.264 and H.265
 * parameter sets, and converts their colour description to and from Conf::ColorSpace. Decode and
 * Append walk the same groups in the same order and with the same bit widths, so they have to
 * change together. Each group hangs on its own presence flag: Decode skips the fields of an absent
 * group, and Append writes just the flag. With all four outer flags at 0, Append writes four bits.
 */
#include "Proc/CodecParsers/VUIHeader.h"

#include "Proc/CodecParsers/BitsReader.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"

#include <tuple>
#include <utility>

namespace Ostrel::Proc::CodecParsers {
namespace {

// ITU-T H.264 Table E-1, by aspect_ratio_idc.
constexpr std::pair<uint16_t, uint16_t> SAMPLE_ASPECT_RATIOS[] = {
    {0, 1},   {1, 1},   {12, 11}, {10, 11}, {16, 11},  {40, 33}, {24, 11}, {20, 11}, {32, 11},
    {80, 33}, {18, 11}, {15, 11}, {64, 33}, {160, 99}, {4, 3},   {3, 2},   {2, 1},
};

} // namespace

void VUIHeader::Decode(BitsReader& reader)
{
    // Unlike the other fields, the ratio is reset on each call, so that an absent, reserved or
    // unknown aspect_ratio_idc ends up as 0:1 and not as the ratio of an earlier header.
    std::tie(sar_width, sar_height) = SAMPLE_ASPECT_RATIOS[0];
    aspect_ratio_info_present_flag = reader.GetBit();
    if (aspect_ratio_info_present_flag)
    {
        aspect_ratio_idc = reader.GetBits<uint8_t>(8);
        if (aspect_ratio_idc == EXTENDED_SAR)
        {
            sar_width = reader.GetBits<uint16_t>(16);
            sar_height = reader.GetBits<uint16_t>(16);
        }
        else if (aspect_ratio_idc < std::size(SAMPLE_ASPECT_RATIOS))
        {
            // The table covers 0 to 16. An aspect_ratio_idc of 14 gives 4:3, while 17 to 254 skip
            // this and keep 0:1.
            std::tie(sar_width, sar_height) = SAMPLE_ASPECT_RATIOS[aspect_ratio_idc];
        }
    }

    overscan_info_present_flag = reader.GetBit();
    if (overscan_info_present_flag)
        overscan_appropriate_flag = reader.GetBit();

    video_signal_type_present_flag = reader.GetBit();
    if (video_signal_type_present_flag)
    {
        video_format = reader.GetBits<uint8_t>(3);
        video_full_range_flag = reader.GetBit();
        colour_description_present_flag = reader.GetBit();
        if (colour_description_present_flag)
        {
            colour_primaries = reader.GetBits<uint8_t>(8);
            transfer_characteristics = reader.GetBits<uint8_t>(8);
            matrix_coefficients = reader.GetBits<uint8_t>(8);
        }
    }

    chroma_loc_info_present_flag = reader.GetBit();
    if (chroma_loc_info_present_flag)
    {
        // Both locations are Exp-Golomb codes of variable length, so what follows has no fixed bit
        // offset.
        chroma_sample_loc_type_top_field = reader.GetUEGolomb();
        chroma_sample_loc_type_bottom_field = reader.GetUEGolomb();
    }
}

void VUIHeader::Append(H26xBitstreamBuilder& builder) const
{
    builder.AppendBit(aspect_ratio_info_present_flag);
    if (aspect_ratio_info_present_flag)
    {
        builder.AppendU64(aspect_ratio_idc, 8);
        // A predefined ratio travels as its aspect_ratio_idc alone. A new sar_width or sar_height
        // reaches the stream only if aspect_ratio_idc is EXTENDED_SAR.
        if (aspect_ratio_idc == EXTENDED_SAR)
        {
            builder.AppendU64(sar_width, 16);
            builder.AppendU64(sar_height, 16);
        }
    }

    builder.AppendBit(overscan_info_present_flag);
    if (overscan_info_present_flag)
        builder.AppendBit(overscan_appropriate_flag);

    builder.AppendBit(video_signal_type_present_flag);
    if (video_signal_type_present_flag)
    {
        builder.AppendU64(video_format, 3);
        builder.AppendBit(video_full_range_flag);
        builder.AppendBit(colour_description_present_flag);
        if (colour_description_present_flag)
        {
            builder.AppendU64(colour_primaries, 8);
            builder.AppendU64(transfer_characteristics, 8);
            builder.AppendU64(matrix_coefficients, 8);
        }
    }

    builder.AppendBit(chroma_loc_info_present_flag);
    if (chroma_loc_info_present_flag)
    {
        builder.AppendUEGolomb(chroma_sample_loc_type_top_field);
        builder.AppendUEGolomb(chroma_sample_loc_type_bottom_field);
    }
}

Conf::ColorSpace VUIHeader::GetColorSpace() const
{
    // Both flags count, because Decode leaves the inner one at its old value when the outer group
    // is absent.
    if (!video_signal_type_present_flag || !colour_description_present_flag)
        return {};
    return Conf::ColorSpace::FromCodePoints(colour_primaries, transfer_characteristics, matrix_coefficients);
}

void VUIHeader::SetColorSpace(const Conf::ColorSpace& colorSpace)
{
    // Append will write the whole group once its flag is set, so format and range need defined
    // values first. If the group was already present, its format and range are kept.
    if (!video_signal_type_present_flag)
    {
        video_format = VIDEO_FORMAT_UNSPECIFIED;
        video_full_range_flag = 0;
    }
    // Has to follow the test above, which looks at the old value.
    video_signal_type_present_flag = 1;

    // When this becomes 0, the old code points stay in their fields, but Append and GetColorSpace
    // pass over them. The range flag is still written.
    colour_description_present_flag = Conf::IsValidColorSpace(colorSpace);
    if (colour_description_present_flag)
    {
        colour_primaries = static_cast<uint8_t>(colorSpace.primaries);
        transfer_characteristics = static_cast<uint8_t>(colorSpace.transfer);
        matrix_coefficients = static_cast<uint8_t>(colorSpace.matrix);
    }
}

} // namespace Ostrel::Proc::CodecParsers
