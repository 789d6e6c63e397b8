// The same bytes as codec private data and as a packet in each framing, through every conversion.

#include "AnnexB.h"
#include "Host/Proc/BlobFF.h"

#include <array>

using namespace Ostrel;
using namespace Ostrel::Fuzz;

namespace {

/// Drops, replaces or keeps a unit, as its last byte says.
int Filter(Nalu nalu, H26xBitstreamBuilder* builder)
{
    // This test and the return value are independent. A last byte of 9 writes a new unit and drops
    // the old one, 5 writes one and keeps the old one too, 8 only drops and 2 only keeps. The unit
    // must not be empty.
    if (nalu.back() % 4 == 1)
    {
        builder->BeginNALU(nalu.front() >> 1);
        for (const uint8_t byte : nalu)
            builder->AppendU64(byte, 8);
        builder->FinishNALU();
        // The search returns the size when it finds nothing, so this demands that no start code
        // shows up inside the written unit, whatever bytes went in.
        Expect(FindStartCode(builder->GetBytes()) == builder->BytesInBuffer());
    }
    return nalu.back() % 8 > 1 ? KEEP_NALU : DROP_NALU;
}

bool HaveSameUnits(const H26xParser& a, const H26xParser& b)
{
    // The outer comparison goes through the lists and the inner one through the bytes of each
    // unit, so units match by content, wherever they are stored.
    return std::ranges::equal(a.GetNalus(), b.GetNalus(), std::ranges::equal);
}

template <class Parser>
void UseConfiguration(Parser& parser, std::shared_ptr<Parser> (Parser::*convertToRecord)())
{
    // The first two calls aren't tolerated here: an exception from them skips the rest and is
    // caught in UseAsConfiguration. The later ones may fail one by one.
    parser.HasAllParameterSets();
    parser.ConvertToAnnexB();
    Tolerate<BitstreamException>([&] { parser.GetParameterSets(); });
    Tolerate<BitstreamException>([&] { parser.FilterNalus(Filter); });
    Tolerate<BitstreamException>([&] { Expect((parser.*convertToRecord)()->IsConfigurationRecord()); });
}

template <class Parser>
void UseAsConfiguration(Input input, std::shared_ptr<Parser> (Parser::*convertToRecord)())
{
    Tolerate<BitstreamException>(
        [&] { UseConfiguration(*Parser::CreateFromCodecConfiguration(Proc::BlobFF::Create(input)), convertToRecord); });
    // Either factory may refuse the input, but a parser that it does return must have all its
    // parameter sets.
    Tolerate<BitstreamException>([&] { Expect(Parser::CreateFromAnnexBNalus(input)->HasAllParameterSets()); });
    Tolerate<BitstreamException>([&] { Expect(Parser::CreateFromMP4Nalus(input, 4)->HasAllParameterSets()); });
}

/// Annex B with one unit, then a record without units for each length size.
template <class Parser>
auto MakeConfigurations(std::vector<uint8_t> record, size_t lengthSizeOffset)
{
    constexpr uint8_t ANNEX_B[] = {0, 0, 1, 0x67};

    // The index is the length size in bytes, and 0 stands for Annex B.
    std::array<std::shared_ptr<Parser>, 1 + MAX_NALU_LENGTH_SIZE> parsers;
    parsers[0] = Parser::CreateFromCodecConfiguration(Proc::BlobFF::Create(ANNEX_B));
    record[0] = CONFIGURATION_VERSION;
    for (size_t size = 1; size <= MAX_NALU_LENGTH_SIZE; ++size)
    {
        // The two low bits hold the length size minus one, and the six above are set: size 1 gives
        // 0xFC and size 4 gives 0xFF.
        record[lengthSizeOffset] = 0xFC | (size - 1);
        parsers[size] = Parser::CreateFromCodecConfiguration(Proc::BlobFF::Create(record));
    }
    return parsers;
}

template <class Configurations>
void UseAsPacket(Input input, const Configurations& configurations)
{
    const auto packet = MakePacket(input, MediaType::Video, input.size() % 2 != 0);
    // The size of the input picks the destination, while the loop tries every source: with five
    // configurations, 12 bytes pick number 2.
    const auto& destination = configurations[input.size() % configurations.size()];
    for (const auto& source : configurations)
    {
        Tolerate<BitstreamException>([&] {
            const auto parser = source->CreatePacketParser(Proc::BlobFF::Create(input));
            parser->GetRandomAccessFlags();
            // The parser's units are compared further down, so this call must leave them as they
            // were.
            parser->FilterNalus(Filter);

            // No filter is passed, so the conversion has to keep all units. Only the framing
            // around them may differ.
            const auto converted = ConvertPacketFromSourceToDestinationFormat(packet, source, destination, {});
            Expect(destination->IsAnnexB() ||
                   HaveSameUnits(*parser, *destination->CreatePacketParser(converted->GetPayload())));
            ConvertPacketFromSourceToDestinationFormat(packet, source, destination, Filter);
        });
    }
}

} // namespace

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first call and shared by all later inputs. 7 and 23 bytes are the fixed parts
    // of an avcC and an hvcC record, whose zero counts mean no parameter sets; 4 and 21 are the
    // offsets of the length size.
    static const auto h264 = MakeConfigurations<H264Parser>(std::vector<uint8_t>(7), 4);
    static const auto hevc = MakeConfigurations<HEVCParser>(std::vector<uint8_t>(23), 21);

    const Input input(data, size);
    UseAsConfiguration(input, &H264Parser::ConvertToAVCC);
    UseAsConfiguration(input, &HEVCParser::ConvertToHVCC);
    UseAsPacket(input, h264);
    UseAsPacket(input, hevc);
    return 0;
}
