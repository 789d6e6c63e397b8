#pragma once

#include "Host/Proc/Settings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace Ostrel::Probe {

constexpr int EXIT_WRONG_ARGUMENTS = 2;

struct SeekTarget
{
    uint32_t stream = 0;
    int64_t time = 0; ///< microseconds
};

struct Options
{
    void (*command)(const Options&) = nullptr;
    std::string input;
    bool json = false;
    std::optional<int> verbosity;

    // How the input is opened.
    bool hostIO = false;
    std::string format;
    Proc::SettingsParser settings;

    // packets
    std::optional<SeekTarget> seek;
    int64_t limit = INT64_MAX;
    bool summary = false;

    // dvd
    std::string previewFolder;
    int previewPercent = 10;
};

/// The options or, when the help or a complaint has been printed instead, the exit status.
std::variant<Options, int> ParseArguments(int argc, char** argv);

} // namespace Ostrel::Probe
