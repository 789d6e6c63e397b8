/*
 * Checks the VP9 frame header parser and what is derived from it: chroma subsampling, the level
 * and the codec configuration record. Real streams are compared with the record that FFmpeg's MP4
 * muxer writes, in both directions. Rare frame types and broken data are written out as bits.
 */
#include "Proc/CodecParsers/VP9CodecParser.h"

#include "MuxedRecords.h"

#include <gtest/gtest.h>

namespace Ostrel::Test {
namespace {

using namespace Proc::CodecParsers;

const std::string SYNC_CODE = "01001001 10000011 01000010";
// Width and height are stored minus one in 16 bits each: 1279 and 719.
const std::string SIZE_1280_720 = "0000010011111111 0000001011001111";

VP9FrameHeader Decode(const Bytes& bytes)
{
    VP9FrameHeader header;
    header.Decode(bytes);
    return header;
}

TEST(VP9, RecordsAgreeWithFFmpeg)
{
    for (const std::string name : {"420", "422", "10bit", "12bit"})
    {
        const std::string path = Fixture("records/vp9-" + name + ".ivf");
        const VP9FrameHeader header = Decode(FirstIVFFrame(path));
        // Only the matrix can be taken from the frame header; primaries and transfer keep their
        // defaults.
        const Conf::ColorSpace color{.matrix = Conf::YCbCrMatrix{ColorSpaceToMatrixCoefficients(header)}};
        const auto record = GetVPCodecConfigurationRecord(header, 5, AVCHROMA_LOC_UNSPECIFIED, color);

        const Bytes muxed = MuxedBox(path, "vpcC");
        EXPECT_EQ(ToBytes(EncodeBlob(record)->GetBytes()), muxed) << name;
        EXPECT_EQ(DecodeBlob(Proc::BlobFF::Create(muxed)), record) << name;
    }
}

TEST(VP9, ReadsFramesOtherThanKeyFrames)
{
    // Marker, profile 3 with its reserved bit, then the flag that shows an existing frame; the
    // header ends after the three-bit index.
    EXPECT_EQ(Decode(Bits("10 11 0 1 101")).frame_to_show_map_idx, 5);

    // An intra-only frame of profile 0 carries no colour description, so 4:2:0 is implied. The
    // final 0 says that the render size equals the frame size, which is why it reads 719 too.
    const auto intraOnly = Decode(Bits("10 00 0 1 0 0 1 10" + SYNC_CODE + "00000101" + SIZE_1280_720 + "0"));
    EXPECT_EQ(intraOnly.reset_frame_context, 2);
    EXPECT_EQ(intraOnly.refresh_frame_flags, 5);
    EXPECT_EQ(intraOnly.render_height_minus_1, 719);
    EXPECT_EQ(GetVP9ChromaSubsampling(intraOnly, AVCHROMA_LOC_LEFT), VP9_CHROMA_420_VERTICAL);

    // The second reference is marked as found, so the search stops and the third flag isn't read.
    // The frame size would come from that reference, which the header alone can't give, so it
    // stays 0; only the render size is written. The sign biases are stored from index 1 on, so the
    // second reference's bias is at index 2.
    const auto inter = Decode(Bits("10 00 0 1 1 1 00000010 001 0 010 1 111 0 0 1 1" + SIZE_1280_720 + "1 0 11"));
    EXPECT_EQ(inter.ref_frame_idx, (std::array<uint8_t, 3>{1, 2, 7}));
    EXPECT_EQ(inter.ref_frame_sign_bias, (std::array<uint8_t, 4>{0, 0, 1, 0}));
    EXPECT_EQ(inter.found_ref, (std::array<uint8_t, 3>{0, 1, 0}));
    EXPECT_EQ(inter.frame_width_minus_1, 0);
    EXPECT_EQ(inter.render_width_minus_1, 1279);
    EXPECT_EQ(inter.raw_interpolation_filter, 3);
}

TEST(VP9, LevelFollowsSizeAndRate)
{
    // The sample rate decides as well as the size: 1920x1080 gives 62,208,000 samples a second at
    // 30 and twice that at 60, which needs a higher level. With rate 0 the size alone counts. A
    // level of 0 means that none fits, one row too many being enough. The last two cases would
    // overflow a product of 64 or 32 bits.
    const std::tuple<int, int, int64_t, int> cases[] = {
        {1920, 1080, 30, 40},  {1920, 1080, 60, 41}, {1920, 1080, 0, 40},        {8192, 4352, 60, 61},
        {8192, 4352, 120, 62}, {8192, 4353, 1, 0},   {1920, 1080, INT64_MAX, 0}, {65536, 65536, 1, 0},
    };
    for (const auto& [width, height, rate, level] : cases)
    {
        VP9FrameHeader header;
        header.frame_width_minus_1 = width - 1;
        header.frame_height_minus_1 = height - 1;
        EXPECT_EQ(GetVP9Level(header, rate), level) << width << 'x' << height << " at " << rate;
    }
}

TEST(VP9, BadDataIsRefused)
{
    // The first three fail while the header is read. The fourth announces profile 1 with
    // subsampling in height only. The fifth is a readable inter frame that fails only when a
    // record is asked of it, so the lambda below does both steps.
    const std::pair<Bytes, const char*> cases[] = {
        {Hex("42"), "Invalid VP9 frame marker"},
        {Hex("82 49 83 43"), "Invalid VP9 sync code 2"},
        {Hex("82 49 83 42 00"), "End of stream"},
        {Bits("10 10 0 0 1 0" + SYNC_CODE + "010 0 0 1 0" + SIZE_1280_720 + "0"), "Invalid VP9 chroma subsampling"},
        {Bits("10 00 0 1 1 1 00000010 0000 0000 0000 1 0 0 1"), "VP9 frame has no color config"},
    };
    for (const auto& entry : cases)
    {
        const auto describe = [&] { GetVPCodecConfigurationRecord(Decode(entry.first), 25, AVCHROMA_LOC_LEFT, {}); };
        EXPECT_EQ(RaisedMessage<BitstreamException>(describe), entry.second);
    }
    // The size is checked before the version: 13 bytes are refused for their length, 12 get as far
    // as the version.
    EXPECT_EQ(RaisedMessage([] { DecodeBlob(Proc::BlobFF::Create(13)); }),
              "Unsupported VP Codec Configuration box size: 13");
    EXPECT_EQ(RaisedMessage([] { DecodeBlob(Proc::BlobFF::Create(12)); }),
              "Unsupported VP Codec Configuration box version: 0");
}

} // namespace
} // namespace Ostrel::Test
