/*
 * Finds the plug-in relative to the running executable, loads it into a registry and takes from
 * there the parser for the input, by format name when one is given and by the FFmpeg
 * implementation name otherwise.
 */
#include "Plugin.h"

#include <filesystem>

namespace Ostrel::Probe {

Proc::ParserRegistry LoadPlugin()
{
    // A program at /opt/x/bin/probe gives /opt/x, whatever the working directory is.
    const auto prefix = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    Proc::ParserRegistry registry;
    registry.LoadPlugin((prefix / "lib/libdravik.so").string());
    return registry;
}

boost::intrusive_ptr<Proc::IParser> OpenInput(const Options& options)
{
    const Proc::ParserRegistry registry = LoadPlugin();
    const auto source =
        options.hostIO ? Proc::CreateFileReadingSource(options.input) : Proc::CreatePathSource(options.input);
    if (!options.format.empty())
        return registry.GetParserCreator(options.format)->CreateParser(source, options.settings);
    return registry.GetParserFactory(Proc::ImplNames::FFMPEG)(source, options.settings);
}

} // namespace Ostrel::Probe
