// The same bytes as AAC, VP9 and AV1 headers.

#include "Fuzz.h"
#include "Host/Proc/BlobFF.h"
#include "Proc/CodecParsers/AACCodecParser.h"
#include "Proc/CodecParsers/AV1CodecParser.h"
#include "Proc/CodecParsers/VP9CodecParser.h"

using namespace Ostrel;
using namespace Ostrel::Fuzz;
using namespace Ostrel::Proc::CodecParsers;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Input input(data, size);
    const auto blob = Proc::BlobFF::Create(input);
    // The audio calls below share this one packet, which carries the input unchanged as its
    // payload.
    const auto packet = MakePacket(input, MediaType::Audio, true);

    const auto header = ExtractADTSHeader(packet->GetAVPacket());
    Tolerate<Exception>([&] { ADTSDataToASCData(header); });
    Tolerate<Exception>([&] { InsertADTSHeader(RemoveADTSHeader(packet), header, true); });
    // Writes only what was read successfully, as the inner call throws first on bytes that are no
    // configuration.
    Tolerate<Exception>([&] { AudioSpecificConfigToData(DataToAudioSpecificConfig(input)); });
    Tolerate<Exception>([&] { ASCDataToADTSData(blob); });

    // Here the record comes straight from the input; further down, DecodeBlob gets what EncodeBlob
    // wrote.
    Tolerate<BitstreamException>([&] { DecodeBlob(blob); });
    Tolerate<BitstreamException>([&] {
        VP9FrameHeader frame;
        frame.Decode(input);
        // INT64_MAX serves as an extreme frame rate, which the function must cope with or refuse
        // by the documented exception.
        const auto record = GetVPCodecConfigurationRecord(frame, INT64_MAX, AVCHROMA_LOC_LEFT, {});
        // A record must survive being written and read; a difference in it aborts.
        Expect(DecodeBlob(EncodeBlob(record)) == record);
    });

    Tolerate<BitstreamException>([&] { AV1SequenceHeader().Decode(input); });
    // The chain stops at the first step that throws. If it gets through, the sequence header was
    // read from the converted record, not from the input.
    Tolerate<BitstreamException>(
        [&] { AV1Parser::CreateFromCodecConfiguration(blob)->ConvertToAV1C()->GetSequenceHeader(); });
    return 0;
}
