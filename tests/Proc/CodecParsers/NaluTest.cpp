/*
 * Checks the byte searches for start codes and escapes, and the removal of escapes from a NAL
 * unit. The searches are tried with the pattern at each possible offset of several buffers, the
 * removal on short units with their expected payload.
 */
#include "Proc/CodecParsers/Nalu.h"

#include "support/Support.h"

#include <gtest/gtest.h>

namespace Ostrel::Proc::CodecParsers {
namespace {

using namespace Test;

TEST(Nalu, SearchesFindTheirPatternAtEveryOffset)
{
    // Backgrounds that the search skips by blocks, or has to look at closely, with near misses.
    for (const Bytes& background : {Hex("ff"), Hex("00"), Hex("00 01 00 03 00 00 02")})
    {
        for (const size_t size : {3, 257, 258, 259, 514, 600})
        {
            Bytes clean(size);
            for (size_t i = 0; i < size; ++i)
                clean[i] = background[i % background.size()];
            // A search without a match returns the size of the buffer.
            ASSERT_EQ(FindStartCode(clean), size);
            ASSERT_EQ(FindEscape(clean), size);

            // Runs up to the offset where the pattern ends with the buffer. Two zeros and a 1 make
            // a start code; changing only the last byte to 3 makes an escape at the same place.
            for (size_t at = 0; at + 3 <= size; ++at)
            {
                Bytes bytes = clean;
                bytes[at] = bytes[at + 1] = 0;
                bytes[at + 2] = 1;
                ASSERT_EQ(FindStartCode(bytes), at) << size;
                bytes[at + 2] = 3;
                ASSERT_EQ(FindEscape(bytes), at) << size;
            }
        }
    }
}

TEST(Nalu, UnescapesToRBSP)
{
    // A 03 is dropped only after two zeros and before a byte from 00 to 03, so the one before 04
    // and the one at the end stay. Zeros are counted anew after a dropped 03: in 00 00 03 00 03 01
    // the second 03 follows a single zero and is kept.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"empty", "", ""},
        {"escape dropped", "65 00 00 03 01", "65 00 00 01"},
        {"escapes in a row", "00 00 03 00 00 03 00", "00 00 00 00 00"},
        {"escaped 03", "00 00 03 03 00", "00 00 03 00"},
        {"zeros count once", "00 00 03 00 03 01", "00 00 00 03 01"},
        {"not an escape", "00 00 03 04 00 00 03 02", "00 00 03 04 00 00 02"},
        {"escape ends the unit", "00 00 03", "00 00 03"},
    };
    for (const auto& [name, unit, rbsp] : cases)
        EXPECT_EQ(NALUToRBSP(Hex(unit)), Hex(rbsp)) << name;
}

} // namespace
} // namespace Ostrel::Proc::CodecParsers
