/*
 * Tests how the H.264 and HEVC parsers split blobs into units, recognize the form of a codec
 * configuration, and convert, filter and write units again. A parser is made for one role,
 * configuration or packet, and refuses the other. Most tests reduce a parser to a short text
 * through Outcome, so one table can hold both results and error messages. The last test calls the
 * writers directly and covers the limits of the count and length fields in their records.
 */
#include "Host/Proc/BlobFF.h"
#include "Proc/CodecParsers/BitsReader.h"
#include "Proc/CodecParsers/H264CodecParams.h"
#include "Proc/CodecParsers/H26xBitstreamParser.h"
#include "Proc/CodecParsers/HEVCCodecParams.h"
#include "support/Support.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace Ostrel::Proc::CodecParsers {
namespace {

using namespace Test;

boost::intrusive_ptr<IBlob> Blob(std::string_view hex)
{
    return BlobFF::Create(Hex(hex));
}

template <class Parser>
std::shared_ptr<Parser> Configuration(std::string_view fixture)
{
    return Parser::CreateFromCodecConfiguration(BlobFF::Create(ReadFile(Fixture(fixture))));
}

/// "4: 67aa 68bb" for the length size and the units of the parser that is made, or the message raised.
template <class Make>
std::string Outcome(Make make)
{
    // The text gets its prefix as soon as a parser exists, so it is empty only when making the
    // parser raised, and then the message is returned. A parser without units still gives B: or
    // its length size.
    std::string text;
    const auto message = RaisedMessage<BitstreamException>([&] {
        const std::shared_ptr<H26xParser> parser = make();
        text = parser->IsAnnexB() ? "B:" : fmt::format("{}:", parser->GetNaluLengthSize());
        for (const Nalu nalu : parser->GetNalus())
            text += fmt::format(" {:02x}", fmt::join(nalu, ""));
    });
    return text.empty() ? message : text;
}

template <class Parser>
std::shared_ptr<Parser> Packet(std::string_view hex, H26xParser::Framing framing = {})
{
    // False selects the packet role; ParsePacketData raises on a parser made with true.
    auto parser = std::make_shared<Parser>(false);
    parser->ParsePacketData(Blob(hex), framing);
    return parser;
}

TEST(H26xParser, SplitsPackets)
{
    // An empty framing means start codes, and a number means length fields of that many bytes, so
    // 0 is an error and not the same as empty. With start codes, bytes before the first code and
    // empty units are dropped. In aa 00 00000001 the code takes three zeros and the fourth stays
    // with the unit. The form is not guessed: lengths read as start codes give no units and no
    // error.
    const std::tuple<H26xParser::Framing, const char*, const char*> cases[] = {
        {{}, "00000001 aa 000001 bb", "B: aa bb"},
        {{}, "aa 000001 bb 000001", "B: bb"},
        {{}, "000001 000001 00000001 bb", "B: bb"},
        {{}, "000001 aa 00 00000001 bb 00", "B: aa00 bb00"},
        {{}, "00000002 aabb", "B:"},
        {4, "00000002 aabb 00000001 cc", "4: aabb cc"},
        {3, "000001 aa", "3: aa"},
        {1, "", "1:"},
        {4, "00000000", "The MP4 packet contains zero NALU length"},
        {4, "ffffffff aa", "End of stream"},
        {2, "0001 aa 00", "End of stream"},
        {0, "aa", "The MP4 packet contains zero NALU length"},
        {5, "0000000001 aa", "Invalid NALU length size"},
    };
    for (const auto& test : cases)
    {
        EXPECT_EQ(Outcome([&] { return Packet<H264Parser>(get<1>(test), get<0>(test)); }), get<2>(test))
            << get<1>(test);
    }
}

TEST(H26xParser, TellsTheFormOfAnH264Configuration)
{
    // In the avcC rows the low two bits of the fifth byte are the length size minus one, so ff
    // gives 4 and fc gives 1. 03 has the same low bits as ff but lacks the reserved ones and is
    // refused. The low five bits of e1 count one SPS, and the PPS count follows it. The bytes
    // after the last PPS belong to the High profile extension and yield no units.
    const std::pair<const char*, const char*> cases[] = {
        {"0164001f ff e1 0002 67aa 02 0001 68 0002 68bb fdf8f800", "4: 67aa 68 68bb"},
        {"0164001f fc e0 00", "1:"},
        {"0164001f 03 e0 00", "The avcC header contains invalid data"},
        {"0164001f ff e1 0000 00", "The avcC header contains invalid data"},
        {"0164001f ff e1 0002 67", "End of stream"},
        {"00000001 67 000001 68", "B: 67 68"},
        {"000001 67", "B: 67"},
        {"67 64 00 1f", "Unable determine h264 header type"},
        {"000001", "Not enougth data to determine header type"},
        {"", "Not enougth data to determine h264 header type"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Outcome([&] { return H264Parser::CreateFromCodecConfiguration(Blob(test.first)); }), test.second);
}

TEST(H26xParser, TellsTheFormOfAnHEVCConfiguration)
{
    // The 21 bytes between the version and the number of arrays. The last one, 0d, ends in the
    // bits 01, so lengths have 2 bytes.
    const std::string fixed = "01 60000000 900000000000 5d f000 fc fd f8 f8 0000 0d";
    // An array begins with its unit type, then a 16-bit count, then a length and the bytes of each
    // unit. a0 is type 32 and 22 is type 34. A unit whose own header names another type than its
    // array is refused: 4201 is an SPS inside an array of VPS. The ff behind the last array is
    // ignored.
    const std::pair<std::string, const char*> cases[] = {
        {"01" + fixed + "02 a0 0001 0002 4001 22 0002 0001 44 0001 45 ff", "2: 4001 44 45"},
        {"01" + fixed + "01 a0 0001 0002 4201", "The hvcC header contains invalid data"},
        {"01" + fixed + "01 a0 0001 0000", "The hvcC header contains invalid data"},
        {"01" + fixed + "01", "End of stream"},
        {"00" + fixed + "00", "Unable determine hevc header type"},
        {"00000001 4001", "B: 4001"},
        {"00", "Not enougth data to determine header type"},
        {"", "Not enougth data to determine hevc header type"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(Outcome([&] { return HEVCParser::CreateFromCodecConfiguration(Blob(test.first)); }), test.second);
}

TEST(H26xParser, RebuildsAnHVCCOfVersion0)
{
    Bytes record = ReadFile(Fixture("framing/hevc.record"));
    // Some records carry version 0 although their layout is that of version 1. The parser accepts
    // this one, and its blob then begins with 1, while the units and the length size match those
    // of the untouched record.
    record[0] = 0;
    const auto parser = HEVCParser::CreateFromCodecConfiguration(BlobFF::Create(record));
    EXPECT_EQ(parser->GetBlob()->GetBytes()[0], 1);
    EXPECT_EQ(Outcome([&] { return parser; }),
              Outcome([] { return Configuration<HEVCParser>("framing/hevc.record"); }));
}

TEST(H26xParser, KeepsToItsRole)
{
    // True makes a parser for configurations, false one for packets. The role is checked before
    // the content, so the bytes passed here do not matter.
    EXPECT_EQ(RaisedMessage([] { H264Parser(true).ParsePacketData(Blob("00"), {}); }),
              "The parser is not suitable for parsing packet data");
    EXPECT_EQ(RaisedMessage([] { HEVCParser(false).ParseCodecConfiguration(Blob("01")); }),
              "The parser is not suitable for parsing codec configuration");
}

TEST(H26xParser, ClassifiesAccessUnits)
{
    // 88 84 begins an I slice, 98 84 a P slice and 9c 84 a B slice.
    const std::pair<const char*, RandomAccessFlags> h264[] = {
        {"000001 068884 000001 658884", 7}, {"000001 418884", 1}, {"000001 419884 000001 418884", 1},
        {"000001 419884 000001 019c84", 0}, {"000001 65", 0},
    };
    for (const auto& [packet, flags] : h264)
        EXPECT_EQ(Packet<H264Parser>(packet)->GetRandomAccessFlags(), flags) << packet;

    // In the rows from 16 to 23 the values 1 and 2 are set, and the IDR types 19 and 20 add 4.
    // Leading pictures have 8, and the RASL types 8 and 9 add 16. The neighbours 15 and 24 check
    // that the range ends where it should.
    const std::pair<int, RandomAccessFlags> hevc[] = {
        {1, 0}, {6, 8}, {7, 8}, {8, 24}, {9, 24}, {15, 0}, {16, 3}, {19, 7}, {20, 7}, {21, 3}, {23, 3}, {24, 0},
    };
    for (const auto& [type, flags] : hevc)
    {
        // The type sits above the lowest bit of the first header byte, so 19 becomes 26. The SEI
        // in front must not decide the flags.
        const auto afterSEI = fmt::format("000001 4e01 000001 {:02x}01", type << 1);
        EXPECT_EQ(Packet<HEVCParser>(afterSEI)->GetRandomAccessFlags(), flags) << type;
    }
}

TEST(H26xParser, FindsUnitsByType)
{
    // Two PPS without an SPS: some parameter sets are there, but not all. The lookup below returns
    // the first of the two.
    const auto h264 = Packet<H264Parser>("000001 68aa 000001 65 000001 68bb");
    EXPECT_TRUE(h264->HasParameterSets());
    EXPECT_FALSE(h264->HasAllParameterSets());
    EXPECT_EQ(ToBytes(h264->GetFirstNALU(8)), Hex("68aa"));
    EXPECT_EQ(RaisedMessage([&] { h264->GetFirstNALU(7); }), "Can't find nalu of type 7");

    // HEVC needs a VPS as well, so an SPS and a PPS are not enough.
    const auto hevc = Packet<HEVCParser>("000001 4201 000001 4401");
    EXPECT_TRUE(hevc->HasParameterSets());
    EXPECT_FALSE(hevc->HasAllParameterSets());
    EXPECT_EQ(RaisedMessage([&] { hevc->GetFirstNALU(32); }), "Can't find nalu of type VPS_NUT");
}

TEST(H26xParser, DecodesParameterSetsInAnyOrder)
{
    // Puts the PPS ahead of the SPS it refers to. Decoding must not depend on the order, since a
    // PPS may arrive before its SPS is known.
    const auto reversed = [](const auto& parser) {
        return NalusToAnnexB({parser->GetNalus().rbegin(), parser->GetNalus().rend()});
    };
    const auto h264 = H264_PS::FromCodecConfiguration(reversed(Configuration<H264Parser>("framing/h264.record")));
    EXPECT_EQ(h264->sps.at(0)->GetPictureSize(), (PictureSize{128, 128}));
    EXPECT_EQ(h264->pps.size(), 1);

    const auto hevc = HEVC_PS::FromCodecConfiguration(reversed(Configuration<HEVCParser>("framing/hevc.record")));
    EXPECT_EQ(hevc->sps.at(0)->GetPictureSize(), (PictureSize{128, 128}));
    EXPECT_EQ(hevc->pps.size(), 1);
}

TEST(H26xParser, ConvertsOnlyWhatIsInAnotherForm)
{
    const auto record = Configuration<H264Parser>("framing/h264.record");
    const auto annexB = std::static_pointer_cast<H264Parser>(record->ConvertToAnnexB());
    EXPECT_TRUE(annexB->IsAnnexB() && annexB->IsCodecConfiguration());
    // Compares pointers: a parser already in the wanted form returns itself and not a copy.
    EXPECT_EQ(record->ConvertToAVCC(), record);
    EXPECT_EQ(annexB->ConvertToAnnexB(), annexB);
    EXPECT_EQ(Outcome([&] { return annexB->ConvertToAVCC(); }), Outcome([&] { return record; }));

    // Units with 1-byte lengths get 4-byte start codes, and the result keeps the packet role.
    const auto packet = Packet<HEVCParser>("01 aa 02 bbcc", 1)->ConvertToAnnexB();
    EXPECT_FALSE(packet->IsCodecConfiguration());
    EXPECT_EQ(ToBytes(packet->GetBlob()->GetBytes()), Hex("00000001 aa 00000001 bbcc"));
}

TEST(H26xParser, FilterKeepsDropsAndReplaces)
{
    // Keeps 01, drops 02, replaces 03, and drops 04 after writing to the builder.
    const NaluFilter filter = [](Nalu nalu, H26xBitstreamBuilder* builder) {
        // The builder is filled for 03 and 04 alike; the return value alone decides whether that
        // output is used. AppendU64(1, 24) writes 00 00 01, which gets an escape, and FinishNALU
        // adds 80, so 03 becomes 030000030180.
        if (nalu[0] >= 3)
        {
            builder->BeginNALU(nalu[0], 0);
            builder->AppendU64(1, 24);
            builder->FinishNALU();
        }
        // An odd unit is kept, or replaced if something was written. The values 2 and 4 drop the
        // unit, so not being zero is not enough to keep it.
        return nalu[0] % 2 != 0 ? KEEP_NALU : nalu[0];
    };
    const auto packet = Packet<H264Parser>("01 04 01 03 01 02 01 01 01 03", 1);
    EXPECT_EQ(Outcome([&] { return packet->FilterNalus(filter); }), "1: 030000030180 01 030000030180");

    // Dropping counts as a modification too; only 01 passes through unchanged.
    for (const Nalu nalu : packet->GetNalus())
        EXPECT_EQ(ApplyNaluFilter({nalu}, filter).IsModified(), nalu[0] != 1);

    // A filter may also return a bool, where true keeps the unit.
    const auto dropSEI = [](Nalu nalu, auto*) { return GetHEVCNALUType(nalu) != HEVC_NALU_PREFIX_SEI; };
    const auto record = Configuration<HEVCParser>("framing/hevc.record");
    const auto filtered = record->FilterNalus(dropSEI);
    EXPECT_TRUE(filtered->IsConfigurationRecord());
    // Filtering makes a new parser, so the record still has its four units.
    EXPECT_EQ(record->GetNalus().size(), 4);
    EXPECT_EQ(filtered->GetNalus().size(), 3);
}

TEST(H26xParser, WritersRefuseWhatTheirFormCannotHold)
{
    const auto h264 = Configuration<H264Parser>("framing/h264.record");
    const auto hevc = Configuration<HEVCParser>("framing/hevc.record");
    // Works on a copy of the unit list, so the rows of the table cannot affect each other.
    const auto with = [](const auto& parser, size_t count, Nalu extra) {
        auto nalus = parser->GetNalus();
        nalus.insert(nalus.end(), count, extra);
        return nalus;
    };
    // 65536 bytes are one more than a 16-bit length can state. The header bytes stay in front, so
    // the unit keeps its type.
    const auto padded = [](Nalu nalu) {
        Bytes bytes = ToBytes(nalu);
        bytes.resize(65'536, 0xFF);
        return bytes;
    };
    const Nalu sps = h264->GetFirstNALU(H264_NALU_SPS);
    const Bytes sei = Hex("4e01");

    // The avcC record counts SPS in 5 bits: the one of the fixture plus 30 gives 31, which fits,
    // and one more does not. An hvcC array counts units in 16 bits, and a 1-byte MP4 length ends
    // at 255. A record without its parameter sets and an empty unit are refused as well.
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[&] { NalusToAVCC({sps}, 4); }, "No sps or pps found!"},
        {[&] { NalusToAVCC(with(h264, 30, sps), 4); }, "nothing raised"},
        {[&] { NalusToAVCC(with(h264, 31, sps), 4); }, "SPS count is too high"},
        {[&] { NalusToAVCC(with(h264, 31, h264->GetFirstNALU(H264_NALU_PPS)), 4); }, "PPS count is too high"},
        {[&] { NalusToAVCC(with(h264, 1, padded(sps)), 4); }, "SPS length is too high"},
        {[&] { NalusToAVCC(h264->GetNalus(), 0); }, "Invalid NALU length size"},
        {[&] { NalusToHVCC({sei}, 4); }, "No vps or sps or pps found!"},
        {[&] { NalusToHVCC(with(hevc, 15, hevc->GetFirstNALU(HEVC_NALU_VPS)), 4); }, "VPS count is too high"},
        {[&] { NalusToHVCC(with(hevc, 65'535, sei), 4); }, "NALU count is too high"},
        {[&] { NalusToHVCC(with(hevc, 1, padded(sei)), 4); }, "NALU length is too high"},
        {[&] { NalusToHVCC(hevc->GetNalus(), 5); }, "Invalid NALU length size"},
        {[&] { NalusToMP4({Bytes(255)}, 1); }, "nothing raised"},
        {[&] { NalusToMP4({Bytes(256)}, 1); }, "NALU length is too high"},
        {[&] { NalusToMP4({sei}, 5); }, "Invalid NALU length size"},
        {[&] { NalusToMP4({Nalu()}, 4); }, "Empty NALU"},
        {[&] { NalusToAnnexB({Nalu()}); }, "Empty NALU"},
    };
    // RaisedMessage returns the words nothing raised when the call succeeds, so accepted limits
    // can stand in the same table as refused ones.
    for (const auto& [write, message] : cases)
        EXPECT_EQ(RaisedMessage<BitstreamException>(write), message);
}

} // namespace
} // namespace Ostrel::Proc::CodecParsers
