/*
 * Checks the bit writer behind the H.264 and HEVC serializers against bits worked out by hand.
 * Fields and Exp-Golomb codes collect in a register and reach the buffer when flushed. Between the
 * start of a unit and its end, the writer adds emulation prevention bytes if asked to. Starting or
 * copying a unit and asking for the byte count need a state without pending bits, and breaking
 * that order raises an exception.
 */
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"

#include "Proc/CodecParsers/BitsReader.h"
#include "support/Support.h"

#include <gtest/gtest.h>

#include <functional>

namespace Ostrel::Proc::CodecParsers {
namespace {

using namespace Test;

TEST(H26xBitstreamBuilder, WritesFieldsAndCodesAcrossItsRegister)
{
    H26xBitstreamBuilder builder(false);
    builder.AppendU64(0x8000'0000'0000'0001, 64);
    // Only the low 3 bits, 101, are written. They leave the register unaligned, so the next 64-bit
    // value is split over two fills, and a width of 0 adds nothing.
    builder.AppendU64(0xFD, 3);
    builder.AppendU64(1, 0);
    builder.AppendU64(UINT64_MAX - 1, 64);
    for (const uint32_t value : {0U, 1U, 255U, UINT32_MAX - 1})
        builder.AppendUEGolomb(value);
    for (const int32_t value : {0, 1, -1, -INT32_MAX})
        builder.AppendSEGolomb(value);
    builder.FlushPendingBits();

    // Both extremes give this code: UINT32_MAX - 1 is stored plus one, and -INT32_MAX maps to 2 x
    // INT32_MAX, the same number.
    const std::string longest = std::string(31, '0') + std::string(32, '1');
    const std::string fields = "1" + std::string(62, '0') + "1 101" + std::string(63, '1') + "0";
    EXPECT_EQ(ToBytes(builder.GetBytes()), Bits(fields + "1 010 00000000100000000" + longest + "1 010 011" + longest));
    // The sum is 285 bits, so a flush keeps the exact bit count even when the last byte is
    // partial.
    EXPECT_EQ(builder.BitsInBuffer(), 131 + 21 + 63 + 7 + 63);
}

TEST(H26xBitstreamBuilder, EscapesOnlyInsideUnits)
{
    const auto write = [](bool emulationPrevention) {
        H26xBitstreamBuilder builder(emulationPrevention);
        builder.AppendAnnexBStartCode();
        builder.BeginNALU(5, 3);
        for (const uint8_t byte : Hex("00 00 04 ff ff 00 00 03 00 00 00 00 01"))
            builder.AppendU64(byte, 8);
        builder.FinishNALU();
        builder.AppendAnnexBStartCode();
        builder.BeginNALU(32);
        builder.AppendU64(0x40, 8); // with the trailing bits, as a slice's data has them
        builder.FlushPendingBits();
        builder.AppendAnnexBStartCode();
        EXPECT_EQ(builder.BitsInBuffer(), 8 * builder.BytesInBuffer());
        return ToBytes(builder.GetBytes());
    };
    // 00 00 gets a 03 behind it when the next byte is 03 or less, so 00 00 04 stays as it is.
    // FinishNALU adds the 80, while a plain flush adds nothing. Start codes are left alone.
    EXPECT_EQ(write(true), Hex("00000001 65 000004 ffff 00000303 000003 00000301 80  00000001 4001 40  00000001"));
    EXPECT_EQ(write(false), Hex("00000001 65 000004 ffff 000003 0000 000001 80  00000001 4001 40  00000001"));
}

TEST(H26xBitstreamBuilder, GrowsAndResets)
{
    H26xBitstreamBuilder builder(true);
    builder.AppendNALU(Bytes(10'000, 7));
    for (int i = 0; i < 10'000; ++i)
        builder.AppendU64(7, 8);
    builder.FlushPendingBits();
    EXPECT_EQ(ToBytes(builder.GetBytes()), Bytes(20'000, 7));

    // Reset must also forget the open unit, or the start code would be treated as part of it.
    builder.BeginNALU(1, 0);
    builder.Reset();
    builder.AppendAnnexBStartCode();
    EXPECT_EQ(ToBytes(builder.GetBytes()), Hex("00 00 00 01"));
}

TEST(H26xBitstreamBuilder, RefusesMisuse)
{
    const char* pending = "Pending bits not yet written to the buffer, call FinishNALU() first.";
    const std::pair<std::function<void(H26xBitstreamBuilder&)>, const char*> cases[] = {
        {[](auto& b) { b.AppendU64(0, 65); }, "Overflow error"},
        {[](auto& b) { b.AppendUEGolomb(UINT32_MAX); }, "Value has no Exp-Golomb code"},
        {[](auto& b) { b.AppendSEGolomb(INT32_MIN); }, "Value has no Exp-Golomb code"},
        {[](auto& b) { b.BeginNALU(0, 3); }, "Invalid NALU"},
        {[](auto& b) { b.AppendBit(true), b.BeginNALU(32); }, pending},
        {[](auto& b) { b.AppendBit(true), b.AppendNALU({}); }, pending},
        {[](auto& b) { b.AppendBit(true), b.BytesInBuffer(); }, pending},
        {[](auto& b) { b.BeginNALU(5, 3), b.AppendBit(true), b.FlushPendingBits(); },
         "Emulation prevention bytes only works on complete bytes being flushed"},
    };
    for (const auto& test : cases)
    {
        // Emulation prevention is on for the last row: without it, flushing a partial byte is
        // allowed.
        H26xBitstreamBuilder builder(true);
        EXPECT_EQ(RaisedMessage<BitstreamException>([&] { test.first(builder); }), test.second);
    }
}

} // namespace
} // namespace Ostrel::Proc::CodecParsers
