// corpus-packets DIR: opens every file under DIR, by path and through callbacks, and checks that the
// plug-in delivers the packets that FFmpeg alone reads, and describes AAC streams as ffprobe does.

#include "Host/Proc/Errors.h"
#include "corpus/Corpus.h"
#include "corpus/PacketCheck.h"
#include "support/Support.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <iostream>

namespace Ostrel::Test {
namespace {

struct Verdict
{
    std::string outcome;
    std::string fault = {};
    int aacStreams = 0; ///< whose description was compared with ffprobe's
};

/// ffprobe's streams, by index.
std::map<int, nlohmann::json> ProbeStreams(const std::string& path)
{
    const ProcessResult ffprobe = RunProcess({ReferenceTool("ffprobe"), "-v", "error", "-show_entries",
                                              "stream=index,sample_rate,channels", "-of", "json", path});
    std::map<int, nlohmann::json> streams;
    for (const auto& stream : nlohmann::json::parse(ffprobe.out).value("streams", nlohmann::json::array()))
        streams[stream.at("index")] = stream;
    return streams;
}

/// A host builds its decoders from the description, so an AAC stream must be described as it decodes:
/// with the rate and channels that ffprobe finds. Gives the first difference, or an empty text.
std::string CompareAACDescriptions(Proc::IParser& parser, const std::string& path, int& compared)
{
    std::optional<std::map<int, nlohmann::json>> probed;
    for (uint32_t stream = 0; stream < parser.GetStreamCount(); ++stream)
    {
        const auto description = parser.GetFormatCodec(stream);
        const auto* audio = dynamic_cast<const Conf::IFormatCodecAudio*>(description.get());
        if (!audio || audio->GetCodecID() != "aac")
            continue;
        if (!probed)
            probed = ProbeStreams(path);
        const nlohmann::json expected = probed->contains(stream) ? probed->at(stream) : nlohmann::json::object();
        const std::string ours = fmt::format("{} Hz, {} channels", audio->GetSampleRate(), audio->GetChannels());
        const std::string theirs =
            fmt::format("{} Hz, {} channels", expected.value("sample_rate", "no"), expected.value("channels", 0));
        ++compared;
        if (ours != theirs)
            return fmt::format("stream {}: described as {}, where ffprobe finds {}", stream, ours, theirs);
    }
    return {};
}

Verdict JudgeRefusal(const Exception& refusal, bool isReadable)
{
    const auto* code = boost::get_error_info<Proc::TagTranscodingErrorCode>(refusal);
    if (!boost::get_error_info<TagDescription>(refusal))
        return {"faulty", "raises an exception without a description"};
    if (!isReadable)
        return {"refused, as FFmpeg reads no packet"};
    if (code && *code == Proc::ERROR_DRM_PROTECTED)
        return {"refused as DRM-protected"};
    if (code && *code == Proc::ERROR_NO_DURATION)
        return {"refused for want of a duration"};
    return {"faulty", "FFmpeg reads it, but: " + GetDescription(refusal)};
}

Verdict Judge(const std::string& path, Access access)
{
    auto plain = ReadPlainly(path, access);
    try
    {
        // FFmpeg garbles some UTF-16 texts, so it judges by the UTF-8 copy that the parser reads.
        const ParserPtr parser = Open(path, access);
        if (const std::string opened = parser->GetFormatFile()->GetFilePath(); !opened.empty() && opened != path)
            plain = ReadPlainly(opened);

        int aacStreams = 0;
        std::string fault = CompareAACDescriptions(*parser, path, aacStreams);
        if (const std::string breach = FindLostPackets(*parser, plain); !breach.empty())
            fault += (fault.empty() ? "" : "; ") + breach;
        if (!fault.empty())
            return {"faulty", fault, aacStreams};
        return {plain.empty() ? "opened, without packets" : "read without loss", "", aacStreams};
    }
    catch (const Exception& refusal)
    {
        return JudgeRefusal(refusal, !plain.empty());
    }
    catch (const std::exception& stray)
    {
        return {"faulty", std::string("raises a foreign exception: ") + stray.what()};
    }
}

} // namespace
} // namespace Ostrel::Test

int main(int argc, char** argv)
{
    using namespace Ostrel::Test;
    if (argc != 2)
    {
        std::cerr << "usage: corpus-packets DIR\n";
        return 2;
    }

    Plugin();
    bool isClean = true;
    for (const Access access : BOTH_WAYS)
    {
        std::map<std::string, int> outcomes;
        int aacStreams = 0;
        for (const std::string& path : ListFiles(argv[1]))
        {
            const auto [outcome, fault, aac] = Judge(path, access);
            ++outcomes[outcome];
            aacStreams += aac;
            if (!fault.empty())
                std::cout << path << ", " << access << ": " << fault << '\n';
            isClean = isClean && fault.empty();
        }
        std::cout << "Packets, " << access << ":\n";
        for (const auto& [outcome, files] : outcomes)
            std::cout << "  " << files << ' ' << outcome << '\n';
        std::cout << "  " << aacStreams << " AAC streams compared with ffprobe\n";
    }
    return isClean ? 0 : 1;
}
