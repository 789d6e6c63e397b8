/*
 * Turns the command line into one Options value, or into an exit status once CLI11 has printed
 * help or a complaint. ParseArguments owns that value and the Add functions tie its fields to
 * CLI11 by reference, so parsing writes straight into it and it has to stay in place until parsing
 * ends. A subcommand's callback merely notes which function to run; the caller runs it later. The
 * helpers that read text throw CLI11's ValidationError, which reaches the same handler as CLI11's
 * own complaints.
 */
#include "Options.h"

#include "Commands.h"

#include <CLI/CLI.hpp>

#include <charconv>

namespace Ostrel::Probe {
namespace {

using Proc::SettingsParser;

template <class Number>
bool ParseNumber(std::string_view text, Number& number)
{
    // The number must use up the whole text: "25" is read, while "25x", " 25" and an empty text
    // are refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size();
}

SeekTarget ParseSeekTarget(std::string_view text)
{
    SeekTarget target;
    // "1:5000000" means stream 1 at five seconds. The time may be negative but the stream may not,
    // as its type is unsigned.
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos || !ParseNumber(text.substr(0, colon), target.stream) ||
        !ParseNumber(text.substr(colon + 1), target.time))
        throw CLI::ValidationError("--seek", "expected STREAM:MICROSECONDS");
    return target;
}

SettingsParser::FrameRate ParseFrameRate(std::string_view text)
{
    // The denominator stays 1 when there is no slash, so "25" becomes 25/1 and "30000/1001" sets
    // both numbers.
    SettingsParser::FrameRate rate{.num = 0, .den = 1};
    const size_t slash = text.find('/');
    const bool isRead = ParseNumber(text.substr(0, slash), rate.num) &&
                        (slash == std::string_view::npos || ParseNumber(text.substr(slash + 1), rate.den));
    // Both parts must be at least 1, which rules out a division by zero and rates that are zero or
    // negative.
    if (!isRead || rate.num < 1 || rate.den < 1)
        throw CLI::ValidationError("--frame-rate", "expected a rate such as 25 or 30000/1001");
    return rate;
}

void AddSettings(CLI::App& command, SettingsParser& settings)
{
    using Choice = SettingsParser::DurationChoice;
    using Mode = SettingsParser::StreamDurationMode;
    // The transformers replace a word with its enumerator before the setting is stored. An option
    // that is not given leaves the default of SettingsParser.
    const std::map<std::string, Choice> choices = {{"shortest", Choice::Shortest}, {"longest", Choice::Longest}};
    const std::map<std::string, Mode> modes = {
        {"container", Mode::Container}, {"shortest", Mode::Shortest}, {"longest", Mode::Longest}, {"own", Mode::Own}};

    command.add_option("--duration", settings.m_durationChoice, "The stream whose duration replaces a doubtful one")
        ->transform(CLI::Transformer(choices))
        ->option_text("shortest|longest");
    command.add_option("--stream-duration", settings.m_streamDurationMode, "What counts as a stream's duration")
        ->transform(CLI::Transformer(modes))
        ->option_text("container|shortest|longest|own");
    command.add_option("--charset", settings.m_subtitleCharset, "The character set of a subtitle file")
        ->option_text("NAME");
    // The lambda runs during parsing, after this function has returned. That works because it
    // refers to the settings inside ParseArguments' options and not to a local object.
    command
        .add_option_function<std::string>(
            "--frame-rate", [&](const std::string& text) { settings.m_rawFrameRate = ParseFrameRate(text); },
            "The frame rate of a raw video stream that is opened with --format")
        ->option_text("NUM[/DEN]");
}

CLI::App& AddCommand(CLI::App& app, const std::string& name, const std::string& purpose, void (*run)(const Options&),
                     Options& options)
{
    // Falling through lets the general options follow the subcommand, as in "packets a.mkv
    // --json". The function pointer is captured by value, since the parameter is gone when the
    // callback runs.
    return *app.add_subcommand(name, purpose)->fallthrough()->callback([&options, run] { options.command = run; });
}

void AddInput(CLI::App& command, Options& options)
{
    command.add_option("INPUT", options.input, "A file, or dvd://FOLDER:title=N")->required();
    command.add_flag("--host-io", options.hostIO, "Feed the file through the read and seek callbacks");
    command.add_option("--format", options.format, "Open through the creator of this input format")
        ->option_text("NAME");
    AddSettings(command, options.settings);
}

void AddPacketOptions(CLI::App& command, Options& options)
{
    command
        .add_option_function<std::string>(
            "--seek", [&](const std::string& text) { options.seek = ParseSeekTarget(text); }, "Seek before reading")
        ->option_text("STREAM:MICROSECONDS");
    // A limit of 0 is allowed and a negative one is refused; the default, INT64_MAX, is no limit
    // in practice.
    command.add_option("--limit", options.limit, "Stop after this many packets")
        ->check(CLI::Range(int64_t{0}, INT64_MAX))
        ->option_text("N");
    command.add_flag("--summary", options.summary, "Only count the packets and their bytes");
}

void AddDVDOptions(CLI::App& command, Options& options)
{
    // This shares the input field with the other commands, which is possible because one run takes
    // exactly one subcommand. The options of AddInput are not known here.
    command.add_option("FOLDER", options.input, "A disc's folder, its VIDEO_TS folder or an ISO image")->required();
    command.add_option("--preview", options.previewFolder, "Write each title's picture as DIR/title-N.png")
        ->option_text("DIR");
    command.add_option("--at", options.previewPercent, "Where in the title the picture is taken (default: 10)")
        ->check(CLI::Range(0, INT_MAX))
        ->option_text("PERCENT");
}

} // namespace

std::variant<Options, int> ParseArguments(int argc, char** argv)
{
    // Declared before the app, so that it outlives the app's references to it.
    Options options;
    CLI::App app("Loads the Dravik plug-in and shows what it finds in a media file.", "dravik-probe");
    app.require_subcommand(1);
    app.add_flag("--json", options.json, "Print JSON");
    app.add_option("-v", options.verbosity, "Log to standard error with this verbosity")->option_text("N");

    AddInput(AddCommand(app, "describe", "Describe the input and its streams", Describe, options), options);
    CLI::App& packets = AddCommand(app, "packets", "List the input's packets", ListPackets, options);
    AddInput(packets, options);
    AddPacketOptions(packets, options);
    AddDVDOptions(AddCommand(app, "dvd", "Describe a DVD and its titles", DescribeDVD, options), options);

    try
    {
        app.parse(argc, argv);
        return options;
    }
    catch (const CLI::ParseError& error)
    {
        // Help also arrives as a ParseError, but with the status for success. CLI11's various
        // other codes all become EXIT_WRONG_ARGUMENTS.
        return app.exit(error) == EXIT_SUCCESS ? EXIT_SUCCESS : EXIT_WRONG_ARGUMENTS;
    }
}

} // namespace Ostrel::Probe
