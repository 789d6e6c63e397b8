/*
 * Feeds hand-made SEI units to the H.264 SEI decoder and checks what it keeps: messages add up
 * over calls, and both a quiet stop and an exception leave the earlier ones in place.
 */
#include "HandMade.h"

namespace Ostrel::Test {
namespace {

const std::string LIGHT_LEVEL = " u8=144 u8=4 u16=1000 u16=400 ";

TEST(H264SEI, SeveralMessagesInAUnitAgreeWithFFmpeg)
{
    const std::string longMessage = " u8=255 u8=45 u8=255 u8=3" + Repeat("u24=1", 86); // type 300, 258 bytes
    const std::string recoveryPoint = " u8=6 u8=2 ue=20 0 1 10 100 ";
    EXPECT_TRUE(AgreesWithFFmpeg({MakeNalu("06", longMessage + recoveryPoint + LIGHT_LEVEL)}));
}

TEST(H264SEI, StopsSilentlyAtAShortPayloadAndAtTheLimit)
{
    H264_SEI sei;
    sei.Decode(MakeNalu("06", LIGHT_LEVEL + "u8=137 u8=20" + Repeat("u8=7", 20) + LIGHT_LEVEL));
    EXPECT_EQ(sei.messages.size(), 1U);

    // The message from the first call stays, so 1 + 64 of these 70 make 65.
    sei.Decode(MakeNalu("06", Repeat("u8=200 u8=1 u8=9", 70)));
    ASSERT_EQ(sei.messages.size(), 65U);
    EXPECT_EQ(sei.messages.front().max_content_light_level, 1000);
    EXPECT_EQ(sei.messages.back().payload, Bytes{9});
}

TEST(H264SEI, TakesNoMessageFromTheZerosThatPadAByteStream)
{
    H264_SEI sei;
    // Read as a message, 80 00 would be type 128 of size 0.
    sei.Decode(Hex("06 90 04 03e8 0190 80 00"));
    EXPECT_EQ(sei.messages.size(), 1U);
}

TEST(H264SEI, KeepsTheMessagesBeforeAFailure)
{
    H264_SEI sei;
    // The size is 255 + 255 + 0 = 510 bytes, far beyond the end of the unit.
    EXPECT_EQ(RaisedMessage([&] { sei.Decode(MakeNalu("06", LIGHT_LEVEL + "u8=5 u8=255 u8=255 u8=0")); }),
              "End of stream");
    EXPECT_EQ(RaisedMessage([&] { sei.Decode(MakeNalu("05", LIGHT_LEVEL)); }), "NALU is not a SEI");
    EXPECT_EQ(sei.messages.size(), 1U);
}

} // namespace
} // namespace Ostrel::Test
