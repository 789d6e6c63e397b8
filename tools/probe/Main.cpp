// dravik-probe, the console host: it loads the plug-in and shows what its interfaces answer.

#include "Host/Core/Exception.h"
#include "Options.h"
#include "Text.h"

#include <glog/logging.h>

#include <iostream>

namespace Ostrel::Probe {
namespace {

// The log goes to standard error, which keeps the JSON on standard output parseable. Without a
// verbosity just fatal messages pass and FFmpeg is silent; -v 2 shows everything from info up and
// verbose messages to level 2.
void SetUpLog(const std::optional<int>& verbosity)
{
    FLAGS_logtostderr = true;
    FLAGS_minloglevel = verbosity ? google::GLOG_INFO : google::GLOG_FATAL;
    FLAGS_v = verbosity.value_or(0);
    google::InitGoogleLogging("dravik-probe");
    av_log_set_level(verbosity ? AV_LOG_INFO : AV_LOG_QUIET);
}

std::string FailureLine(const Json& failure)
{
    std::string line = "dravik-probe: ";
    // The file and the code are optional parts, as in "dravik-probe: a.mkv: Can't open (code -2)".
    if (!failure["file"].is_null() && !Plain(failure["file"]).empty())
        line += Plain(failure["file"]) + ": ";
    line += Plain(failure["error"]);
    return failure["code"].is_null() ? line : line + " (code " + Plain(failure["code"]) + ')';
}

int Run(const Options& options)
{
    try
    {
        SetUpLog(options.verbosity);
        options.command(options);
        // Output is buffered, so a full disk may show only when it is flushed. Unchecked, the exit
        // status would still report success.
        if (std::fflush(stdout) != 0)
            Raise<Core::IOException>("Can't write the output");
        return EXIT_SUCCESS;
    }
    catch (const std::exception& exception)
    {
        const Json failure = FailureRecord(exception);
        std::cerr << (options.json ? Serialise(failure) : FailureLine(failure)) << '\n';
        return EXIT_FAILURE;
    }
}

} // namespace
} // namespace Ostrel::Probe

int main(int argc, char** argv)
{
    using namespace Ostrel::Probe;
    const auto arguments = ParseArguments(argc, argv);
    const Options* options = std::get_if<Options>(&arguments);
    return options ? Run(*options) : *std::get_if<int>(&arguments);
}
