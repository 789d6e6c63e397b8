// A DVD path and the disc that it leads to, through the title parser and the DVD reader.
//
// The input is the rest of the path behind the disc's folder, then the disc's files in a row.

#include "Fuzz.h"
#include "Proc/Parsers/Dravik/DVDReader.h"
#include "Proc/Parsers/Dravik/ParserDVD.h"
#include "support/Support.h"

#include <glog/logging.h>

#include <filesystem>

using namespace Ostrel;
using namespace Ostrel::Fuzz;
using namespace Ostrel::Proc;

namespace {

// recipes/dvd.sh cuts its seeds to these sizes.
constexpr size_t PATH_SIZE = 32;
constexpr std::pair<const char*, size_t> FILES[] = {
    {"VIDEO_TS.IFO", 4096}, {"VTS_01_0.IFO", 6144}, {"VTS_01_1.VOB", 16384}, {"VTS_01_2.VOB", SIZE_MAX}};

Input Take(Input& input, size_t size)
{
    const Input head = input.first(std::min(size, input.size()));
    input = input.subspan(head.size());
    return head;
}

void ReadSome(IParser& parser)
{
    for (int count = 0; count < 200; ++count)
    {
        const auto packet = parser.GetNextPacket();
        if (!packet)
            break;
        Expect(packet->GetStreamIndex() < parser.GetStreamCount());
    }
}

void UseParser(const std::string& path)
{
    const auto parser = ParserDVD::Create(CreatePathSource(path));
    parser->GetFormatFile();
    for (uint32_t stream = 0; stream < parser->GetStreamCount(); ++stream)
        parser->GetFormatCodec(stream);
    ReadSome(*parser);
    for (const int64_t time : {int64_t{700'000}, parser->GetDuration() / 2, INT64_MAX, int64_t{0}})
    {
        parser->Seek(0, time);
        ReadSome(*parser);
    }
}

void UseReader(const std::string& folder)
{
    const auto reader = CreateDVDReader(folder, DecoderFactory::Create(), ProcessingFactory::Create());
    reader->IsEncrypted();
    Expect(reader->GetDiskDuration() >= 0);
    reader->ExtractTitleInfo({1, 2}, 2, AV_NOPTS_VALUE, [](const TitleInfo& info) {
        // An exception of an undocumented type passes on from here, and is a find.
        if (info.error)
            Tolerate<ProcException>([&] { boost::rethrow_exception(info.error); });
    });
}

} // namespace

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Test::TempFolder disc;
    FLAGS_minloglevel = google::GLOG_FATAL;
    av_log_set_level(AV_LOG_QUIET);

    Input input(data, size);
    const Input pathEnd = Take(input, PATH_SIZE);
    std::filesystem::create_directory(disc / "VIDEO_TS");
    for (const auto& [name, fileSize] : FILES)
        Test::WriteFile(disc / "VIDEO_TS/" + name, Take(input, fileSize));

    Tolerate<ParserException>([&] { UseParser("dvd://" + disc.Path() + std::string(pathEnd.begin(), pathEnd.end())); });
    Tolerate<ParserException>([&] { UseReader(disc.Path()); });
    return 0;
}
