/*
 * Checks how AV1 sequence headers are read and how av1C records are built from them. Encoded
 * fixtures and hand-written units go through a field-by-field comparison with FFmpeg, and the
 * records are held against the boxes it muxes. Further tests cover the choice and order of OBUs in
 * a record and the refusal of bad data. The last one tests the comparison itself, since the others
 * rely on it to notice both wrong and unchecked fields.
 */
#include "Proc/CodecParsers/AV1CodecParser.h"

#include "MuxedRecords.h"
#include "trace/Comparison.h"

#include <gtest/gtest.h>

namespace Ostrel::Test {
namespace {

using namespace Proc::CodecParsers;

TEST(AV1, SequenceHeadersAndRecordsAgreeWithFFmpeg)
{
    for (const std::string name : {"420", "hdr", "444", "422", "12bit", "gray", "srgb", "still"})
    {
        const std::string path = Fixture("records/av1-" + name + ".ivf");
        const Report report = CompareFile(path);
        EXPECT_TRUE(report.IsClean()) << report;

        const auto parser = AV1Parser::CreateFromBlob(Proc::BlobFF::Create(FirstIVFFrame(path)));
        const Bytes ours = ToBytes(parser->ConvertToAV1C()->GetBlob()->GetBytes());
        EXPECT_EQ(ours, MuxedBox(path, "av1C")) << name;
        EXPECT_EQ(ours, MuxedCodecPrivate(path)) << name;
    }
}

TEST(AV1, SyntaxThatNoEncoderWritesAgreesWithFFmpeg)
{
    // The fields depend on each other: a tier bit follows a level only above 7, so level 9 of the
    // first operating point has one and level 4 of the second has none.
    const Bytes layered = Bits("0 0001 1 0 0  010 01 000"                   // an extension, and no size field
                               "010 0 0 0 1 00001"                          // profile 2, two operating points
                               "000100000011 01001 1 1 0101"                // high tier, a display delay
                               "000100000001 00100 0"                       //
                               "1111 0011 1111111111111111 1010 1 0101 010" // sizes, frame ids
                               "101 0101 0 0 1 0 1 101"                     // forced screen tools and integer vectors
                               "1 1 0 0 0 1 0 1 1 1");                      // 12 bits, 4:2:2
    const Bytes plain = Bits("0 0001 0 0 0  000 0 0 0 0 00000 000000000000 00000 0000 0000 1 1 0"
                             "000 0000 0 0 0 000" // no screen tools
                             "0 0 0 1 10 0 0 1"); // co-located chroma
    const Report report = CompareUnits(AV_CODEC_ID_AV1, {layered, plain});
    EXPECT_TRUE(report.IsClean()) << report;
    // Guards against a report that looks good because a unit was passed over.
    EXPECT_EQ(report.units, 2);
    // 49 is profile 2 with level 9 (010 01001). e8 sets the high tier, high bit depth, twelve bits
    // and horizontal subsampling. The last byte stays 0 although the unit signals a display delay.
    EXPECT_EQ(ToBytes(ObusToAV1C({layered})->GetBytes().first(4)), Hex("81 49 e8 00"));
}

TEST(AV1, RecordKeepsTheLastSequenceHeaderAndTheMetadata)
{
    const std::string first = "0a05 1800300020";
    const std::string last = "0a05 3840300100";
    // Five OBUs: a temporal delimiter, a sequence header, metadata, a second sequence header, and
    // type 6 without a size field, which therefore runs to the end of the data.
    const auto parser =
        AV1Parser::CreateFromCodecConfiguration(HexBlob("1200" + first + "2a01aa" + last + "30 010203"));
    EXPECT_EQ(parser->GetObus().size(), 5);
    EXPECT_FALSE(parser->HasCodecConfiguration());
    EXPECT_EQ(ToBytes(parser->GetFirstOBU(6)), Hex("30 010203"));
    EXPECT_EQ(parser->GetSequenceHeader()->seq_profile, 1);
    EXPECT_EQ(RaisedMessage([&] { parser->GetFirstOBU(3); }), "Can't find obu of type 3");

    const auto record = parser->ConvertToAV1C();
    // The record leaves out the delimiter, the first sequence header and the type 6 unit, and puts
    // the sequence header before the metadata that preceded it in the input. 21 is profile 1 with
    // level 1, both from the second header.
    EXPECT_EQ(ToBytes(record->GetBlob()->GetBytes()), Hex("81 21 00 00" + last + "2a01aa"));
    EXPECT_EQ(record->GetCodecConfiguration()->seq_level_idx_0, 1);
    EXPECT_TRUE(record->HasSequenceHeader());
    // A record is its own conversion, so the same object comes back.
    EXPECT_EQ(record->ConvertToAV1C(), record);
}

TEST(AV1, BadDataIsRefused)
{
    // The same call takes a record or plain OBUs: the entries that start with 81 or 82 are read as
    // records, those with 0a or 12 as OBUs. Both 60 bytes begin with 011, which is profile 3. The
    // eight ff bytes form a size of 2^56 - 1, which must end as missing data and not wrap round.
    const std::pair<const char*, const char*> cases[] = {
        {"", "Bitstream data is empty"},
        {"82 00 0c 00", "Unsupported AV1 Codec Configuration box version: 2"},
        {"81 60 0c 00", "Invalid AV1 profile"},
        {"81 00 0c", "End of stream"},
        {"0a 01 60", "Invalid AV1 profile"},
        {"0a 01 00", "End of stream"},
        {"0a ff ff ff ff ff ff ff ff 00", "End of stream"},
        {"12 00", "No sequence header found"},
    };
    for (const auto& [bytes, message] : cases)
    {
        const auto blob = HexBlob(bytes);
        const auto convert = [&] { AV1Parser::CreateFromCodecConfiguration(blob)->ConvertToAV1C(); };
        EXPECT_EQ(RaisedMessage<BitstreamException>(convert), message) << bytes;
    }
    EXPECT_EQ(RaisedMessage([] { AV1SequenceHeader().Decode(Hex("12 00")); }), "AV1 OBU is not a sequence header");
}

TEST(HeaderComparison, ReportsAWrongValueAndTheFieldsLeftOut)
{
    struct Careless : Comparer
    {
        void Compare(UnitCheck& check) override { check.Field("seq_profile", 2); }
    } careless;

    const Bytes obu = Bits("0 0001 0 0 0  000 1 1 00000 0000 0000 1 1 000 000 0 0 0 0 00 0 0 1");
    const TracedUnit unit = Tracer(AV_CODEC_ID_AV1).Trace(obu);
    Report report;
    UnitCheck(unit, "here", report).Run(careless);
    // One entry is for the wrong value and one for the fields that were never compared, so a
    // comparer cannot pass by forgetting a field.
    ASSERT_EQ(report.disagreements.size(), 2) << report;
    EXPECT_EQ(report.disagreements[0], "here, unit type 1: seq_profile is 2, and should be 0");
    // An empty report does not count as agreement.
    EXPECT_FALSE(Report().IsClean());
}

} // namespace
} // namespace Ostrel::Test
