// A whole file, fed to the loaded plug-in through the callbacks: open, describe, read and seek.

#include "Fuzz.h"
#include "Host/Proc/Errors.h"
#include "support/FakeSource.h"
#include "support/Plugin.h"

using namespace Ostrel;
using namespace Ostrel::Fuzz;

namespace {

/// A header may ask FFmpeg for any amount of memory, or repeat an empty packet for hours.
constexpr size_t MAX_FFMPEG_ALLOCATION = 32 << 20;
constexpr int MAX_PACKETS = 500;

void Describe(Proc::IParser& parser)
{
    Expect(parser.GetDuration() > 0);
    Expect(parser.GetFormatFile() != nullptr);
    for (uint32_t stream = 0; stream < parser.GetStreamCount(); ++stream)
    {
        Expect(parser.GetFormatCodec(stream) != nullptr);
        Expect(parser.GetStreamDuration(stream) > 0);
    }
}

void Read(Proc::IParser& parser)
{
    Test::DataPacketPtr packet;
    for (int count = 0; count < MAX_PACKETS && (packet = parser.GetNextPacket()); ++count)
        Expect(packet->GetStreamIndex() < parser.GetStreamCount());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    av_max_alloc(MAX_FFMPEG_ALLOCATION);
    Test::Plugin();
    return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Test::ParserPtr parser;
    const auto source = Test::FakeSource::Create({data, size}, {.knowsSize = size % 8 != 7});
    if (!Tolerate<Proc::ParserException>([&] { parser = Test::Open(source); }))
        return 0;

    Describe(*parser);
    Read(*parser);
    const uint32_t main = parser->GetMainStreamIndex();
    const uint32_t last = parser->GetStreamCount() - 1;
    const int64_t middle = parser->GetDuration() / 2;
    for (const auto& target : {std::pair(main, middle), {last, INT64_MAX}, {last, 1}, {main, 0}})
    {
        Tolerate<Exception>([&] { parser->Seek(target.first, target.second); });
        Read(*parser);
    }
    return 0;
}
