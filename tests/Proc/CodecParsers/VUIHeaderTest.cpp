/*
 * Checks that VUI headers are read from bits, interpreted, and written back to the same bits, and
 * that a colour space can be set on them. Both tests compare written output through one helper.
 */
#include "Proc/CodecParsers/VUIHeader.h"

#include "Proc/CodecParsers/BitsReader.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"
#include "support/Support.h"

#include <gtest/gtest.h>

namespace Ostrel::Proc::CodecParsers {
namespace {

using namespace Test;
using Conf::ColorSpace;

// The flush is needed because a header seldom ends on a byte boundary; without it the last bits
// would be missing.
Bytes Write(const VUIHeader& header)
{
    H26xBitstreamBuilder builder(false);
    header.Append(builder);
    builder.FlushPendingBits();
    return ToBytes(builder.GetBytes());
}

TEST(VUIHeader, ReadsAndWritesTheSameBits)
{
    // Ratio codes 13 and 16 stand for 160:99 and 2:1, code 17 for none, and 255 is followed by the
    // ratio itself, here 37:20. The code must be kept along with the ratio, or code 17 could not
    // be written back.
    const struct
    {
        const char* bits;
        std::pair<int, int> ratio;
        ColorSpace colorSpace{};
    } cases[] = {
        {"0 0 0 0", {0, 1}},
        {"1 00001101 0 0 0", {160, 99}},
        {"1 00010000 0 0 0", {2, 1}},
        {"1 00010001 0 0 0", {0, 1}},
        {"1 11111111 0000000000100101 0000000000010100 11 1 001 1 0 1 011 00100", {37, 20}},
        {"0 0 1 101 0 1 00001001 00010000 00001010 0", {0, 1}, ColorSpace::FromCodePoints(9, 16, 10)},
    };
    for (const auto& [bits, ratio, colorSpace] : cases)
    {
        BitsReader reader(Bits(bits));
        VUIHeader header{};
        header.Decode(reader);
        // The unary plus promotes the fields to int, the type of the expected pair.
        EXPECT_EQ(std::pair(+header.sar_width, +header.sar_height), ratio) << bits;
        EXPECT_EQ(header.GetColorSpace(), colorSpace) << bits;
        EXPECT_EQ(Write(header), Bits(bits)) << bits;
    }
}

// The second call works on the header that the first one filled. Matrix 200 is unknown, so the
// colour description is taken out again, while the video format 101 and the full range flag stay.
TEST(VUIHeader, SetsOnlyAKnownColorSpace)
{
    VUIHeader header{};
    header.SetColorSpace(ColorSpace::FromCodePoints(1, 13, 6));
    EXPECT_EQ(Write(header), Bits("0 0 1 101 0 1 00000001 00001101 00000110 0"));

    header.video_full_range_flag = 1;
    header.SetColorSpace(ColorSpace::FromCodePoints(1, 1, 200));
    EXPECT_EQ(Write(header), Bits("0 0 1 101 1 0 0"));
}

} // namespace
} // namespace Ostrel::Proc::CodecParsers
