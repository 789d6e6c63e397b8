// corpus-packets DIR: opens every file under DIR, by path and through callbacks, and checks that the
// plug-in delivers the packets that FFmpeg alone reads.

#include "Host/Proc/Errors.h"
#include "corpus/Corpus.h"
#include "corpus/PacketCheck.h"

#include <iostream>

namespace Ostrel::Test {
namespace {

struct Verdict
{
    std::string outcome;
    std::string fault = {};
};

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

        const std::string breach = FindLostPackets(*parser, plain);
        if (!breach.empty())
            return {"faulty", breach};
        return {plain.empty() ? "opened, without packets" : "read without loss"};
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
        for (const std::string& path : ListFiles(argv[1]))
        {
            const auto [outcome, fault] = Judge(path, access);
            ++outcomes[outcome];
            if (!fault.empty())
                std::cout << path << ", " << access << ": " << fault << '\n';
            isClean = isClean && fault.empty();
        }
        std::cout << "Packets, " << access << ":\n";
        for (const auto& [outcome, files] : outcomes)
            std::cout << "  " << files << ' ' << outcome << '\n';
    }
    return isClean ? 0 : 1;
}
