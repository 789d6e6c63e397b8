// The same bytes as an AudioSpecificConfig and as an ADTS frame, from each form to the other.

#include "Fuzz.h"
#include "Host/Proc/BlobFF.h"
#include "Proc/CodecParsers/AACCodecParser.h"

using namespace Ostrel;
using namespace Ostrel::Fuzz;
using namespace Ostrel::Proc::CodecParsers;

namespace {

void UseAsConfig(const boost::intrusive_ptr<IBlob>& blob)
{
    // Bytes that can't be read as a configuration end the function here, and the caller tolerates
    // that.
    const AudioSpecificConfig config = DataToAudioSpecificConfig(blob->GetBytes());
    // Tolerated by itself, since a configuration that has no ADTS form must still reach the write
    // test below.
    Tolerate<Exception>([&] { DataToADTSHeader(ASCDataToADTSData(blob)->GetBytes()); });

    // A configuration is refused rather than written wrong.
    const auto written = AudioSpecificConfigToData(config);
    AudioSpecificConfig again;
    // The writer may throw, but once it has written something, a failure to read that back aborts
    // the run.
    Expect(Tolerate<Exception>([&] { again = DataToAudioSpecificConfig(written->GetBytes()); }));
    Expect(again.audioObjectType == config.audioObjectType && again.samplingFrequency == config.samplingFrequency &&
           again.channelConfiguration == config.channelConfiguration);
}

void UseAsHeader(const boost::intrusive_ptr<IBlob>& blob)
{
    Tolerate<Exception>([&] { ADTSDataToASCData(blob); });
    // The factor lets small inputs ask for lengths that don't fit: 82 bytes give 8200, while the
    // length field of ADTS has 13 bits and ends at 8191.
    Tolerate<Exception>([&] { SetADTSFrameLength(blob, blob->GetSize() * 100); });
    DataToADTSHeader(ADTSHeaderToData(DataToADTSHeader(blob->GetBytes()))->GetBytes());
}

void UseAsPacket(const boost::intrusive_ptr<IBlob>& blob)
{
    const auto packet = MakePacket(blob->GetBytes(), MediaType::Audio, true);
    // The parity of the size picks the flag, so the fuzzer reaches both values.
    Tolerate<Exception>([&] { InsertADTSHeader(packet, blob, blob->GetSize() % 2 != 0); });

    const auto header = ExtractADTSHeader(packet->GetAVPacket());
    const auto raw = RemoveADTSHeader(packet);
    // Splitting must lose nothing: if a header of 7 bytes is found in 100, the payload has to hold
    // 93. Without a header the payload is the whole input.
    Expect((header ? header->GetSize() : 0) + raw->GetPayload()->GetSize() == blob->GetSize());
    if (header)
        InsertADTSHeader(raw, header, true);
}

} // namespace

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto blob = Proc::BlobFF::Create(data, size);
    // Each use is tolerated on its own, so a refusal by one doesn't keep the bytes from the next.
    Tolerate<Exception>([&] { UseAsConfig(blob); });
    Tolerate<Exception>([&] { DataToSBRSignalling(blob->GetBytes()); });
    Tolerate<Exception>([&] { UseAsHeader(blob); });
    Tolerate<Exception>([&] { UseAsPacket(blob); });
    return 0;
}
