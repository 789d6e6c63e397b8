/*
 * Checks a parser against a bare av_read_frame loop, packet by packet. ReadPlainly turns the
 * loop's packets into digests, and FindLostPackets drains the parser and sorts its payload hashes
 * by stream. CompareStream then matches the two lists of one stream in order. Payloads are
 * compared only as hashes, so both sides must go through the same Hash.
 */
#include "corpus/PacketCheck.h"

#include <fmt/format.h>

#include <set>

namespace Ostrel::Test {
namespace {

size_t Hash(std::span<const uint8_t> bytes)
{
    return std::hash<std::string_view>()({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

bool MayBeAbsent(const AVPacket& packet)
{
    return (packet.flags & AV_PKT_FLAG_DISCARD) ||
           (packet.side_data_elems > 0 && packet.side_data[0].type == AV_PKT_DATA_SKIP_SAMPLES);
}

std::string CompareStream(uint32_t stream, const std::vector<PacketDigest>& plain, const std::vector<size_t>& delivered)
{
    // Payloads repeat, in silence for one, so there can be several ways to pair them up. These are
    // the numbers of delivered packets that the ways so far account for.
    std::set<size_t> paired = {0};
    size_t expected = 0;
    for (const PacketDigest& packet : plain)
    {
        if (packet.stream != static_cast<int>(stream))
            continue;
        // A packet that may be absent keeps the old counts, as it can be passed over; any other
        // has to move a count on. With A, A delivered and an optional A, then A, A in the plain
        // list, the sets go {0}, {0, 1}, {1, 2}, {2}, and the last one holds the full count.
        std::set<size_t> next = packet.mayBeAbsent ? paired : std::set<size_t>();
        for (const size_t count : paired)
        {
            if (count < delivered.size() && delivered[count] == packet.payloadHash)
                next.insert(count + 1);
        }
        if (next.empty())
            return fmt::format("stream {}: packet {} (byte {}) is not in its place among the {} delivered", stream,
                               expected, packet.position, delivered.size());
        paired = std::move(next);
        ++expected;
    }
    // No count reaches the end when the parser delivers more than the plain packets can account
    // for.
    if (!paired.contains(delivered.size()))
        return fmt::format("stream {}: {} packets are delivered, of {}", stream, delivered.size(), expected);
    return {};
}

} // namespace

PacketDigest::PacketDigest(const AVPacket& packet)
    : stream(packet.stream_index), flags(packet.flags), mayBeAbsent(MayBeAbsent(packet)), position(packet.pos),
      payloadHash(Hash(Proc::GetPayload(packet)))
{
}

std::vector<PacketDigest> ReadPlainly(const std::string& path, Access access)
{
    // The prefix keeps FFmpeg from taking a colon in the file's name for the end of a protocol's
    // name.
    const std::string url = "file:" + path;
    AVIOContext* nameless = nullptr;
    if (access == Access::Callbacks && avio_open(&nameless, url.c_str(), AVIO_FLAG_READ) < 0)
        return {};

    std::vector<PacketDigest> packets;
    AVFormatContext* context = avformat_alloc_context();
    context->pb = nameless;
    if (avformat_open_input(&context, nameless ? "" : url.c_str(), nullptr, nullptr) >= 0 &&
        avformat_find_stream_info(context, nullptr) >= 0)
    {
        for (const Proc::PacketPtr packet(av_packet_alloc()); av_read_frame(context, packet.get()) >= 0;
             av_packet_unref(packet.get()))
            packets.emplace_back(*packet);
    }
    // FFmpeg leaves a pb that the caller supplied open, so it is closed separately, after the
    // context that uses it. A failed opening has already set the context to null, which this call
    // accepts.
    avformat_close_input(&context);
    avio_closep(&nameless);
    return packets;
}

std::string FindLostPackets(Proc::IParser& parser, const std::vector<PacketDigest>& plain)
{
    std::vector<std::vector<size_t>> streams(parser.GetStreamCount());
    // at() raises for a stream index beyond the count taken before the reading.
    while (const DataPacketPtr packet = parser.GetNextPacket())
        streams.at(packet->GetStreamIndex()).push_back(Hash(packet->GetPayload()->GetBytes()));

    for (uint32_t stream = 0; stream < streams.size(); ++stream)
    {
        if (std::string breach = CompareStream(stream, plain, streams[stream]); !breach.empty())
            return breach;
    }
    return {};
}

} // namespace Ostrel::Test
