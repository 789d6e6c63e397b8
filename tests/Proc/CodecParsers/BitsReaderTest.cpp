/*
 * Tests the bit reader beneath the codec parsers, and the checked reads on top of it. Fixed-width
 * reads are compared with values built bit by bit. Variable-length codes, skips and byte reads run
 * through one table, once raising at the end of the data and once in no-throw mode, with the
 * position checked each time. The rest covers the stop bit, copies of a reader that owns its data,
 * and where a failed check says it was raised.
 */
#include "Proc/CodecParsers/CheckedReads.h"
#include "support/Support.h"

#include <gmock/gmock.h>

#include <functional>

namespace Ostrel::Proc::CodecParsers {
namespace {

using namespace Test;

std::string Zeros(size_t count)
{
    return std::string(count, '0');
}

TEST(BitsReader, FieldsOfEveryWidthAtEveryPositionMatchTheirBits)
{
    const Bytes bytes = Hex("a5 0f 3c ff 00 81 7e 12 ed 99 c3 5a 01");
    // The end position is included: no width is left to try there, but a read of zero bits must
    // still work.
    for (size_t position = 0; position <= bytes.size() * 8; ++position)
    {
        BitsReader reader(bytes);
        reader.SkipBits(position);
        int64_t unsignedValue = 0;
        int64_t signedValue = 0;
        for (size_t width = 1; width <= std::min<size_t>(32, reader.BitsRemaining()); ++width)
        {
            const size_t last = position + width - 1;
            const int bit = (bytes[last / 8] & (0x80 >> last % 8)) != 0;
            unsignedValue = 2 * unsignedValue + bit;
            // The first bit is the sign, so it starts at -1 if set, and doubling keeps the sign.
            // The leading bits 101 of a5 give -1, -2, -3, which is 101 in three-bit two's
            // complement.
            signedValue = width == 1 ? -bit : 2 * signedValue + bit;
            ASSERT_EQ(reader.ShowBits<uint32_t>(width), unsignedValue) << position << '+' << width;
            ASSERT_EQ(reader.ShowBits<int32_t>(width), signedValue) << position << '+' << width;
        }
        EXPECT_EQ(reader.GetBits<int32_t>(0), 0);
        // Neither the shows nor the empty read may have moved the reader.
        EXPECT_EQ(reader.GetPosition(), position);
    }
}

TEST(BitsReader, CodesAndTheEndOfTheData)
{
    using Read = std::function<int64_t(BitsReader&)>;
    const Read ue = &BitsReader::GetUEGolomb;
    const Read se = &BitsReader::GetSEGolomb;
    const Read uvlc = &BitsReader::GetUVLC;
    const Read leb128 = &BitsReader::GetLEB128;
    const Read show9 = [](BitsReader& reader) { return reader.ShowBits<uint16_t>(9); };
    const Read get9 = [](BitsReader& reader) { return reader.GetBits<uint16_t>(9); };
    // The comma operator gives these reads a value to return and fixes the order of the calls.
    const Read skipAll = [](BitsReader& reader) { return reader.SkipBits(SIZE_MAX), 0; };
    // Eight times this count wraps round to 8 bits, which the single byte of data could satisfy,
    // so the bounds check must not multiply first.
    const Read allBytes = [](BitsReader& reader) { return *reader.GetBytes(SIZE_MAX / 8 + 2); };
    const Read oddByte = [](BitsReader& reader) { return reader.SkipBits(4), *reader.GetBytes(1); };
    const Read nextByte = [](BitsReader& reader) { return reader.GetBit(), reader.ByteAlign(), *reader.GetBytes(1); };
    const std::string invalid = "Invalid unsigned Exp-Golomb code";

    // A result is the value or the message, then the position.
    const struct
    {
        Read read;
        Bytes data;
        std::string result;
        // Left out where both modes agree. Invalid codes, oversized byte reads and unaligned byte
        // reads raise even in no-throw mode.
        std::string noThrowResult = result;
    } cases[] = {
        {ue, Bits("1"), "0 @1"},
        {ue, Bits("00100"), "3 @5"},
        {ue, Bits(Zeros(30) + std::string(31, '1')), "2147483646 @61"},
        {ue, Bits(Zeros(31) + "1" + Zeros(31)), "2147483647 @63"},
        {ue, Bits(Zeros(31) + "1" + Zeros(30) + "1"), invalid + " @63"},
        {ue, Bits(Zeros(32) + "1"), invalid + " @33"},
        {ue, Bits(Zeros(130) + "1"), invalid + " @131"},
        {ue, Bytes(20), "End of stream @160", "0 @160"},
        {ue, Bits("00000111"), "End of stream @6", "31 @8"},
        {se, Bits("00100"), "2 @5"},
        {se, Bits("00101"), "-2 @5"},
        {se, Bits(Zeros(31) + "1" + Zeros(31)), "1073741824 @63"},
        {uvlc, Bits("011"), "2 @3"},
        {uvlc, Bits(Zeros(31) + "1" + std::string(31, '1')), "4294967294 @63"},
        {uvlc, Bits(Zeros(32) + "1"), "4294967295 @32"},
        {uvlc, Bits("00000101"), "End of stream @6", "31 @8"},
        {uvlc, Hex("00"), "End of stream @8", "4294967295 @8"},
        {leb128, Hex("e5 8e 26"), "624485 @24"},
        {leb128, Bytes(9, 0xFF), "72057594037927935 @64"},
        {leb128, Hex("85"), "End of stream @8", "5 @8"},
        {&BitsReader::GetBit, {}, "End of stream @0", "0 @0"},
        {show9, Hex("ff"), "End of stream @0", "0 @0"},
        {get9, Hex("ff"), "End of stream @0", "0 @8"},
        {skipAll, Hex("ff"), "End of stream @0", "0 @8"},
        {allBytes, Hex("ff"), "End of stream @0"},
        {oddByte, Hex("ff ff"), "Position not on a byte boundary @4"},
        {nextByte, Hex("ff 07"), "7 @16"},
    };
    for (const auto& test : cases)
    {
        for (const bool noThrow : {false, true})
        {
            BitsReader reader(test.data);
            reader.SetNoThrow(noThrow);
            std::string value;
            const auto message = RaisedMessage<BitstreamException>([&] { value = std::to_string(test.read(reader)); });
            EXPECT_EQ((value.empty() ? message : value) + " @" + std::to_string(reader.GetPosition()),
                      noThrow ? test.noThrowResult : test.result)
                << "case " << &test - cases;
        }
    }
}

TEST(BitsReader, MoreRBSPDataLooksBehindTheStopBit)
{
    // The stop bit is the last bit set, not the next one. From bit 5, fc holds only its stop bit,
    // while fd has a later one, so bit 5 is data. Where no bit is set, the answer is true.
    const std::tuple<const char*, size_t, bool> cases[] = {
        {"", 0, false}, {"80", 0, false}, {"c0", 0, true}, {"fc", 5, false}, {"fd", 5, true}, {"00 00", 7, true},
    };
    for (const auto& [data, position, more] : cases)
    {
        BitsReader reader(Hex(data));
        reader.SkipBits(position);
        EXPECT_EQ(reader.MoreRBSPData(), more) << data;
    }
}

TEST(BitsReader, CopyOfAnOwningReaderOutlivesIt)
{
    BitsReader copy(nullptr, 0);
    {
        BitsReader original(Hex("a5"));
        original.SetNoThrow(true);
        original.SkipBits(3);
        copy = original;
        // The copy must own its bytes, as the original is destroyed before the copy is read.
        // Position and no-throw mode are copied too: five bits, 00101, remain, and the read beyond
        // them gives 0 instead of raising.
        EXPECT_NE(copy.GetData(), original.GetData());
    }
    EXPECT_EQ(copy.GetBits<uint8_t>(5), 5);
    EXPECT_EQ(copy.GetBit(), 0);
}

TEST(CheckedReads, RaiseAtTheirCaller)
{
    BitsReader reader(Bits("00000000100000011 00000000100000011")); // 258, twice
    // The value is cut to the requested type before the limit is applied: 258 becomes 2 in eight
    // bits and passes. The second read keeps 258 and is refused.
    EXPECT_EQ(ReadUE<uint8_t>(reader, AtMost(2), "too high"), 2);
    try
    {
        ReadUE(reader, AtMost(2), "too high");
        FAIL();
    }
    catch (const BitstreamException& exception)
    {
        EXPECT_EQ(GetDescription(exception), "too high");
        EXPECT_STREQ(exception.what(), "Bitstream exception");
        // The error carries the file of the code that asked for the value, not that of the helper,
        // so a report points at the field concerned.
        EXPECT_THAT(*boost::get_error_info<boost::throw_file>(exception), testing::EndsWith("BitsReaderTest.cpp"));
    }
}

} // namespace
} // namespace Ostrel::Proc::CodecParsers
