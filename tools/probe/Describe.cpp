/*
 * Gathers what is known of the opened input in one JSON record, which is printed whole or as two
 * tables, the file's and its streams'.
 */
#include "Commands.h"
#include "Plugin.h"
#include "Text.h"

#include <fmt/format.h>

namespace Ostrel::Probe {
namespace {

Table FileTable(const Json& input)
{
    Table rows = {{"format", Plain(input["format"])},
                  {"duration", Clock(input["duration"])},
                  {"size", Plain(input["fileSize"]) + " bytes"}};
    for (const auto& tag : input["tags"].items())
    {
        // Tags without text get no row; the others come after the three fixed rows, under their
        // own keys.
        if (const std::string text = Plain(tag.value()); !text.empty())
            rows.push_back({tag.key(), text});
    }
    return rows;
}

} // namespace

void Describe(const Options& options)
{
    const Json input = InputRecord(*OpenInput(options));
    if (options.json)
    {
        fmt::print("{}\n", Serialise(input, 2));
        return;
    }
    fmt::print("{}\n", Plain(options.input));
    PrintTable(FileTable(input));
    fmt::print("\n");
    PrintTable(StreamTable(input["streams"]));
}

} // namespace Ostrel::Probe
