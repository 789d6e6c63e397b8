// The same bytes as a VP9 frame, a vpcC record, an AV1 temporal unit and an av1C record.

#include "Fuzz.h"
#include "Host/Proc/BlobFF.h"
#include "Proc/CodecParsers/AV1CodecParser.h"
#include "Proc/CodecParsers/VP9CodecParser.h"

using namespace Ostrel;
using namespace Ostrel::Fuzz;
using namespace Ostrel::Proc::CodecParsers;

namespace {

/// A frame rate comes from the container, and so can be anything. Here it comes from the last bytes.
boost::rational<int64_t> GetFrameRate(Input input)
{
    if (input.size() < 16)
        return 25;
    const uint8_t* tail = input.last(16).data();
    return {boost::endian::load_big_s64(tail) / 2, std::max<int64_t>(1, boost::endian::load_big_s64(tail + 8))};
}

void UseAsVP9Frame(Input input)
{
    VP9FrameHeader header;
    header.Decode(input);
    ColorSpaceToMatrixCoefficients(header);
    const auto location = static_cast<AVChromaLocation>(input.size() % AVCHROMA_LOC_NB);
    const auto record = GetVPCodecConfigurationRecord(header, GetFrameRate(input), location, {});
    Expect(DecodeBlob(EncodeBlob(record)) == record);
}

void UseAV1(AV1Parser& parser)
{
    parser.GetObusOfType(OBU_METADATA);
    parser.GetSequenceHeader();
    const auto converted = parser.ConvertToAV1C();
    Expect(converted->HasCodecConfiguration());
    converted->GetFirstOBU(OBU_SEQUENCE_HEADER);
    converted->GetSequenceHeader();
}

} // namespace

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto blob = Proc::BlobFF::Create(data, size);
    Tolerate<BitstreamException>([&] { UseAsVP9Frame({data, size}); });
    Tolerate<BitstreamException>([&] { EncodeBlob(DecodeBlob(blob)); });
    Tolerate<BitstreamException>([&] { UseAV1(*AV1Parser::CreateFromBlob(blob)); });
    Tolerate<BitstreamException>([&] { UseAV1(*AV1Parser::CreateFromCodecConfiguration(blob)); });
    return 0;
}
