/*
 * Reads packets from an opened parser until it runs out or the limit is reached, and prints a
 * table, one JSON object per line or a single total. A requested seek comes before the first read,
 * so the limit counts from the new position. Table rows and JSON lines both start from
 * PacketRecord and are printed while reading.
 */
#include "Commands.h"
#include "Plugin.h"
#include "Text.h"

#include <fmt/format.h>

namespace Ostrel::Probe {
namespace {

// Packets are printed as they come, so the widths are fixed.
constexpr std::string_view ROW = "{:>6}  {:<15}  {:>12}  {:>12}  {:>9}  {:<3}  {:>6}  {:>8}  {}\n";

void PrintRow(Proc::IDataPacket& packet)
{
    const Json record = PacketRecord(packet);
    // Subscripting a const record requires the key to exist, so each key asked for here must be
    // one that PacketRecord sets.
    const auto cell = [&](const char* key) { return Plain(record[key]); };
    fmt::print(ROW, cell("stream"), cell("type"), cell("pts"), cell("dts"), cell("duration"),
               packet.IsKeyFrame() ? "key" : "", cell("randomAccess"), cell("size"), cell("crc32"));
}

/// Returns the number of packets visited.
template <class Visit>
int64_t ForEachPacket(Proc::IParser& parser, int64_t limit, Visit visit)
{
    int64_t count = 0;
    for (; count < limit; ++count)
    {
        const auto packet = parser.GetNextPacket();
        // A null packet ends the loop uncounted: a limit of 5 on an input of 2 packets visits and
        // returns 2.
        if (!packet)
            break;
        visit(*packet);
    }
    return count;
}

void PrintSummary(Proc::IParser& parser, int64_t limit)
{
    int64_t bytes = 0;
    const int64_t count = ForEachPacket(parser, limit, [&](auto& packet) { bytes += packet.GetAVPacket()->size; });
    fmt::print("{{\"packets\": {}, \"bytes\": {}}}\n", count, bytes);
}

} // namespace

void ListPackets(const Options& options)
{
    const auto parser = OpenInput(options);
    if (options.seek)
        parser->Seek(options.seek->stream, options.seek->time);

    if (options.summary)
    {
        PrintSummary(*parser, options.limit);
    }
    else if (options.json)
    {
        ForEachPacket(*parser, options.limit,
                      [](auto& packet) { fmt::print("{}\n", Serialise(PacketRecord(packet))); });
    }
    else
    {
        fmt::print(ROW, "stream", "type", "pts", "dts", "duration", "key", "access", "size", "crc32");
        ForEachPacket(*parser, options.limit, PrintRow);
    }
}

} // namespace Ostrel::Probe
