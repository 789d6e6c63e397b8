/*
 * Describes a DVD by collecting everything into one JSON record and then printing it, either as it
 * is or as tables made from the same record. The reader first delivers the information on all
 * titles through a callback; afterwards each title gets its record, and its preview picture is
 * written along the way. A title that could not be read still appears, with its error in the
 * record, whereas an exception from making the records ends the command before DescribeDVD prints
 * anything.
 */
#include "Commands.h"
#include "Host/Decoding/Deinterlacer.h"
#include "PNG.h"
#include "Plugin.h"
#include "Text.h"

#include <fmt/format.h>

#include <filesystem>
#include <numeric>

namespace Ostrel::Probe {
namespace {

// Descriptions don't tell bitmap subtitles from text, but a DVD has only the former.
MediaType GetMediaType(const Conf::IFormatCodec& codec)
{
    switch (codec.GetType())
    {
    case Conf::IFormatCodec::Type::Video:
        return MediaType::Video;
    case Conf::IFormatCodec::Type::Audio:
        return MediaType::Audio;
    case Conf::IFormatCodec::Type::Subtitle:
        return MediaType::BitmapSubtitle;
    default:
        return MediaType::None;
    }
}

Json StreamRecords(const Proc::TitleInfo& info)
{
    Json records = Json::array();
    for (uint32_t index = 0; index < info.streams.size(); ++index)
    {
        // An empty slot gets an undefined codec instead of being skipped, so that a record's place
        // in the array stays equal to its stream index.
        const auto codec = info.streams[index] ? info.streams[index] : Conf::IFormatCodec::CreateUndefined();
        records.push_back(StreamRecord(index, GetMediaType(*codec), *codec));
    }
    return records;
}

Json ErrorRecord(const boost::exception_ptr& error)
{
    // An exception_ptr can't be looked into, so the error is thrown again and caught as a
    // std::exception. Without an error both keys are still there, as null, because TitleRecord
    // reads them in either case.
    try
    {
        if (error)
            boost::rethrow_exception(error);
        return {{"error", nullptr}, {"code", nullptr}};
    }
    catch (const std::exception& failure)
    {
        return FailureRecord(failure);
    }
}

// The path of the file, or null when none is wanted or the title has no picture.
Json WritePreview(const Proc::TitleInfo& info, const std::filesystem::path& folder)
{
    if (folder.empty() || !info.frame)
        return nullptr;
    // The folder is made when the first picture is to be written and may exist already. Title 3
    // becomes title-3.png and replaces an earlier file of that name.
    std::filesystem::create_directories(folder);
    std::string path = folder / fmt::format("title-{}.png", info.title);
    WritePNG(*info.frame->GetAVFrame(), path);
    return path;
}

Json TitleRecord(Proc::IDVDReader& reader, const Proc::TitleInfo& info, const Options& options)
{
    // An unknown duration is AV_NOPTS_VALUE, a huge negative number, and must turn into null to
    // not pass for a time.
    const int64_t duration = reader.GetTitleDuration(info.title);
    const Json failure = ErrorRecord(info.error);
    // After a failure the format and the frame can be missing, so each is tested before use and
    // gives null instead.
    return {{"title", info.title},
            {"path", info.path.utf8string()},
            {"duration", duration == AV_NOPTS_VALUE ? Json() : Json(duration)},
            {"chapters", reader.GetChapterCount(info.title)},
            {"encryption", info.format ? Json(info.format->GetEncryption()) : Json()},
            {"streams", StreamRecords(info)},
            {"preview", WritePreview(info, options.previewFolder)},
            {"previewTime", info.frame ? Json(info.frame->GetTime()) : Json()},
            {"error", failure["error"]},
            {"code", failure["code"]}};
}

Json DiscRecord(Proc::IDVDReader& reader, const Options& options)
{
    // Titles count from 1: a disc with three gives 1, 2, 3.
    std::vector<uint32_t> numbers(reader.GetTitleCount());
    std::iota(numbers.begin(), numbers.end(), 1);

    // The records are made afterwards: a preview that can't be written is our failure, not the title's.
    std::vector<Proc::TitleInfo> infos;
    // The callback copies each info, because the records are made after the extraction has
    // returned.
    reader.ExtractTitleInfo(numbers, options.previewPercent, AV_NOPTS_VALUE,
                            [&infos](const Proc::TitleInfo& info) { infos.push_back(info); });

    Json titles = Json::array();
    for (const Proc::TitleInfo& info : infos)
        titles.push_back(TitleRecord(reader, info, options));
    return {{"encrypted", reader.IsEncrypted()}, {"duration", reader.GetDiskDuration()}, {"titles", titles}};
}

void PrintTitle(const Json& title)
{
    Table rows = {{"duration", Clock(title["duration"])}, {"chapters", Plain(title["chapters"])}};
    for (const char* key : {"preview", "error"})
    {
        // TitleRecord writes both keys even when they are null, so this lookup finds them; only
        // those with a value get a row.
        if (!title[key].is_null())
            rows.push_back({key, Plain(title[key])});
    }
    fmt::print("\n{}\n", Plain(title["path"]));
    PrintTable(rows);
    if (!title["streams"].empty())
    {
        fmt::print("\n");
        PrintTable(StreamTable(title["streams"]));
    }
}

} // namespace

void DescribeDVD(const Options& options)
{
    const auto reader = LoadPlugin().GetDVDReaderFactory()(options.input, Proc::DecoderFactory::Create(),
                                                           Proc::ProcessingFactory::Create());
    // The reader is used up to here; what follows reads nothing but the record.
    const Json disc = DiscRecord(*reader, options);
    if (options.json)
    {
        fmt::print("{}\n", Serialise(disc, 2));
        return;
    }
    fmt::print("{}\n", Plain(options.input));
    PrintTable({{"titles", std::to_string(disc["titles"].size())},
                {"duration", Clock(disc["duration"])},
                {"encrypted", disc["encrypted"] == true ? "yes" : "no"}});
    for (const Json& title : disc["titles"])
        PrintTitle(title);
}

} // namespace Ostrel::Probe
