/*
 * Checks the conversions between ADTS headers and AudioSpecificConfig data (ASC), with what FFmpeg
 * muxes as the measure for fixtures and hand-written bits for rarer syntax. In the first test one
 * frame makes a round trip: its header becomes a configuration, is removed, and is built again
 * from the configuration. Each stage is held against the muxed file or the original bytes. The
 * later tests feed bits straight to the readers, then go through the refusals by their messages.
 */
#include "Proc/CodecParsers/AACCodecParser.h"

#include "MuxedRecords.h"

#include <gtest/gtest.h>

namespace Ostrel::Test {
namespace {

using namespace Proc;
using namespace Proc::CodecParsers;

// The pts, dts and duration are 3, 2 and 1, all different, so a conversion that swaps or drops one
// of them shows up in the round trip.
boost::intrusive_ptr<IDataPacket> MakePacket(std::span<const uint8_t> payload)
{
    PacketPtr packet = CreatePacket(payload.size());
    std::ranges::copy(payload, packet->data);
    packet->flags = AV_PKT_FLAG_KEY;
    return DataPacketFF::Create(std::move(packet), MediaType::Audio, 3, 2, 1);
}

Bytes FirstADTSFrame(const std::string& path)
{
    const Bytes file = ReadFile(path);
    // The 13-bit frame length lies across bytes 3 to 5: two bits, eight bits, three bits. Loaded
    // as one big-endian number, it has five foreign bits below it, hence the shift. Bytes 80 02 1f
    // give 0x80021f >> 5 = 0x40010, and the mask leaves 16.
    return ToBytes(std::span(file).first(boost::endian::load_big_u24(&file.at(3)) >> 5 & 0x1FFF));
}

// The DecoderSpecificInfo descriptor, whose length FFmpeg spreads over four bytes.
Bytes MuxedConfig(const std::string& path)
{
    const Bytes esds = MuxedBox(path, "esds");
    // The match ends on the fourth length byte, the only one with value bits, so it is the whole
    // length as long as that is below 128. A failed search yields an empty range at the end of the
    // box, which the next line turns into empty data.
    const auto length = std::ranges::search(esds, Hex("05 80 80 80")).end();
    return length == esds.end() ? Bytes{} : Bytes(length + 1, length + 1 + *length);
}

TEST(AAC, ConfigurationsAndFramesAgreeWithFFmpeg)
{
    for (const std::string name : {"stereo", "main", "surround", "pce", "quad"})
    {
        SCOPED_TRACE(name);
        const std::string path = Fixture("records/" + name + ".aac");
        const Bytes frame = FirstADTSFrame(path);
        const auto packet = MakePacket(frame);
        const Bytes config = MuxedConfig(path);
        const Bytes ours = ToBytes(ADTSDataToASCData(ExtractADTSHeader(packet->GetAVPacket()))->GetBytes());
        EXPECT_EQ(ours, config);
        EXPECT_EQ(ours, MuxedCodecPrivate(path));

        const auto bare = RemoveADTSHeader(packet);
        const Bytes samples = MuxedBox(path, "mdat");
        const auto payload = GetPayload(*bare->GetAVPacket());
        EXPECT_EQ(ToBytes(payload), ToBytes(std::span(samples).first(payload.size())));

        // The configuration knows no frame length, so the rebuilt header equals the original only
        // if the length is worked out from the payload and written in.
        const auto restored = InsertADTSHeader(bare, ASCDataToADTSData(BlobFF::Create(config)), true);
        EXPECT_EQ(ToBytes(GetPayload(*restored->GetAVPacket())), frame);
        EXPECT_EQ(std::tuple(restored->GetPts(), restored->GetDts(), restored->GetDuration()), std::tuple(3, 2, 1));
        EXPECT_TRUE(restored->IsKeyFrame());
    }
}

TEST(AAC, PacketThatEndsInsideItsHeaderHasNone)
{
    const Bytes frame = FirstADTSFrame(Fixture("records/pce.aac"));
    const size_t headerSize = GetADTSHeaderSize(frame);
    // Makes sure that the loop goes well past the seven fixed bytes and cuts the frame inside its
    // PCE as well.
    ASSERT_GT(headerSize, 20);
    for (size_t size = 0; size < headerSize; ++size)
    {
        // Seven bytes are a whole header, as nothing shows that a PCE follows.
        const auto header = ExtractADTSHeader(MakePacket(std::span(frame).first(size))->GetAVPacket());
        EXPECT_EQ(header != nullptr, size == ADTS_HEADER_SIZE) << size;
    }
}

TEST(AAC, PCEStandsBehindTheCRC)
{
    // These are 55 bits, so where the PCE starts decides its padding. In the frame it follows 7
    // header bytes, 16 CRC bits and the 3-bit element id, ends at bit 130 and needs six zeros.
    // Taken out to start on a byte boundary, it needs a single zero. The byte-aligned comment, one
    // length byte and one character, follows in both.
    const std::string pce = "0000 01 0100 0010 0000 0000 01 000 0000 1 0011 0 1 101 10000 00001 0010";
    const Bytes frame = Bits("11111111 11110000 01010000 00000000 00000100 00011111 11111100 1010101010101010 101" +
                             pce + "000000 00000001 01000001 11100000");
    // The last byte is payload, and the header reaches up to it: CRC, PCE and comment count as
    // header.
    EXPECT_EQ(GetADTSHeaderSize(frame), frame.size() - 1);
    EXPECT_EQ(ToBytes(DataToADTSHeader(frame).pce->GetBytes()), Bits(pce + "0 00000001 01000001"));
}

TEST(AAC, ReadsEveryFormOfConfiguration)
{
    // The columns are frequency, object type, frequency index and channels. Index 15 means that 24
    // bits of explicit frequency follow, and it is kept as 15. Types 5 and 29 wrap another type:
    // the result then has the inner type with the outer, lower frequency. Type 31 is an escape, so
    // 11111 000111 is 32 + 7 = 39.
    const std::tuple<const char*, uint32_t, int, int, int> cases[] = {
        {"00010 0100 0010 000", 44100, 2, 4, 2},
        {"00010 1111 000000010111011100000000 0001", 96000, 2, 15, 1},
        {"00101 0110 0010 0011 00010", 24000, 2, 6, 2},
        {"11101 0110 0001 1111 000000001011101110000000 10110 0010", 24000, 22, 6, 1},
        {"11111 000111 0011 0110", 48000, 39, 3, 6},
    };
    for (const auto& [bits, frequency, type, index, channels] : cases)
    {
        const AudioSpecificConfig config = DataToAudioSpecificConfig(Bits(bits));
        EXPECT_EQ(config.samplingFrequency, frequency) << bits;
        EXPECT_EQ(config.audioObjectType, type) << bits;
        EXPECT_EQ(config.samplingFrequencyIndex, index) << bits;
        EXPECT_EQ(config.channelConfiguration, channels) << bits;
        EXPECT_TRUE(IsValidAudioSpecificConfig(config)) << bits;
    }
}

TEST(AAC, ReadsHowSBRAndPSAreSignalled)
{
    const std::string lc = "00010 0110 0001 000";
    // The 11-bit sync word 0x2b7, object type 5, the SBR flag and index 3 for 48000 Hz. The 0x548
    // that one case adds behind it introduces the PS flag in the same way.
    const std::string syncSBR = "01010110111 00101 1 0011";
    // A PCE of one channel pair, padded to the byte, with no comment.
    const std::string pce = "0000 01 0110 0001 0000 0000 00 000 0000 0 0 0 10000 0 00000000";
    // The expected columns are SBR, its frequency and PS. The sync word has no fixed place: it can
    // be found only once the core coder delay of 14 bits, or the PCE that channel configuration 0
    // calls for, has been read in full.
    const std::tuple<std::string, bool, uint32_t, bool> cases[] = {
        {lc, false, 0, false},
        {"11101 0110 0001 0011 00010 000", true, 48000, true},
        {"00101 0110 0010 0011 00010 000", true, 48000, false},
        {"00101 0110 0010 1111 000000001011101110000000 00010 000", true, 48000, false},
        {lc + syncSBR + "10101001000 1", true, 48000, true},
        {lc + syncSBR, true, 48000, false},
        {lc + "01010110111 00101 0", false, 0, false},
        {"00010 0110 0001 0 1 00000000000000 0" + syncSBR, true, 48000, false},
        {"00010 0110 0000 000" + pce + syncSBR, true, 48000, false},
        // A sync extension needs 16 bits, and is not looked for behind other object types.
        {lc + "01010110111 0010", false, 0, false},
        {"10111 0110 0001 000" + syncSBR, false, 0, false},
    };
    for (const auto& [bits, sbr, frequency, ps] : cases)
    {
        const SBRSignalling signalling = DataToSBRSignalling(Bits(bits));
        EXPECT_EQ(
            std::tuple(signalling.sbrPresentFlag, signalling.extensionSamplingFrequency, signalling.psPresentFlag),
            std::tuple(sbr, frequency, ps))
            << bits;
    }
    // Explicit SBR that breaks off before its frequency index is complete raises, whereas a sync
    // extension that is too short merely counts as absent.
    EXPECT_NE(RaisedMessage<std::exception>([] { DataToSBRSignalling(Bits("00101 0110 0001")); }), "nothing raised");
}

TEST(AAC, FrameLengthFillsItsThirteenBits)
{
    const auto header = HexBlob("ff f1 50 80 00 1f fc");
    // The length touches three bytes and must leave their other bits alone: 80 becomes 83, as only
    // its two lowest bits belong to the length, and 1f becomes ff. 8192 would need a fourteenth
    // bit.
    EXPECT_EQ(ToBytes(SetADTSFrameLength(header, 8191)->GetBytes()), Hex("ff f1 50 83 ff ff fc"));
    EXPECT_EQ(RaisedMessage([&] { SetADTSFrameLength(header, 8192); }), "Packet data is too large for ADTS format!");
}

TEST(AAC, BadDataIsRefused)
{
    // In turn: frequency index 15, a frame length of 6, two raw data blocks with a CRC, and
    // channel configuration 0 before an element whose id is 001 and not 101. Data without the sync
    // word is no error and gives null.
    const auto fromADTS = [](const char* hex) { return RaisedMessage([&] { ADTSDataToASCData(HexBlob(hex)); }); };
    EXPECT_EQ(fromADTS("ff f1 7c 80 02 1f fc"), "Invalid frequency index");
    EXPECT_EQ(fromADTS("ff f1 50 80 00 df fc"), "Frame length is smaller than ADTS header size!");
    EXPECT_EQ(fromADTS("ff f0 50 80 02 1f fd"), "Multiple RDBs per frame with CRC");
    EXPECT_EQ(fromADTS("ff f1 50 00 02 1f fc 21"), "PCE data not found");
    EXPECT_EQ(ADTSDataToASCData(HexBlob("12 10")), nullptr);

    const auto toADTS = [](const char* hex) { return RaisedMessage([&] { ASCDataToADTSData(HexBlob(hex)); }); };
    EXPECT_EQ(toADTS("17 80 fa 00 10"), "Invalid sample rate");
    EXPECT_EQ(toADTS("12 40"), "Invalid channel configuration");
    EXPECT_EQ(toADTS("12 00"), "Invalid PCE data");
    EXPECT_EQ(toADTS("22 10"), "Given MPEG-4 AOT is not allowed in ADTS");
    // 96000 Hz is an ordinary rate, but it is given here through index 15, which is refused for
    // ADTS. The first case fails earlier, as its explicit rate is 128000.
    EXPECT_EQ(toADTS("17 80 bb 80 10"), "Illegal sample rate index for ADTS");

    // Two bytes leave five bits for the object type and four for the index: there is no room for
    // an explicit rate, for the extension fields of type 5, or for the escape that 39 needs.
    const auto write = [](uint8_t type, uint8_t index) {
        return RaisedMessage([&] { AudioSpecificConfigToData({44100, type, index, 2, nullptr}); });
    };
    EXPECT_EQ(write(2, 15), "Illegal sample rate index for ASC");
    EXPECT_EQ(write(5, 4), "Given MPEG-4 AOT is not allowed in a two-byte ASC");
    EXPECT_EQ(write(39, 4), "Given MPEG-4 AOT is not allowed in a two-byte ASC");

    EXPECT_EQ(RaisedMessage([] { RemoveADTSHeader(MakePacket(Hex("ff f1 50"))); }),
              "The packet is smaller than header to remove");
    EXPECT_EQ(RaisedMessage([] { SampleRateToSamplingIndex(44000); }), "Invalid sample rate value");
    EXPECT_EQ(RaisedMessage([] { SamplingIndexToSampleRate(16); }), "Invalid sample rate index");
    EXPECT_EQ(RaisedMessage([] { InsertADTSHeader(MakePacket(Hex("21 10")), HexBlob("ff f1 50 80 00 1f"), true); }),
              "Given ADTS header is not valid. Frame length cannot be set.");
}

} // namespace
} // namespace Ostrel::Test
