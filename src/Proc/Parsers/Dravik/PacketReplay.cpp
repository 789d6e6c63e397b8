/*
 * Reads packets and keeps copies of them, so that the start of an input can be read again. While
 * recording, Read serves the kept packets from m_next on and then reads new ones; afterwards it
 * empties the queue from the front before it turns to the input. Once the copies exceed the byte
 * limit, they are reduced to marks, with which ResumeAfterSeek compares what the input gives next.
 */
#include "Proc/Parsers/Dravik/PacketReplay.h"

#include "Host/Core/Exception.h"

#include <algorithm>
#include <set>

namespace Ostrel::Proc {
namespace {

constexpr size_t MIN_MARKS = 50;
constexpr size_t PACKET_OVERHEAD_BYTES = 256;

PacketPtr Checked(PacketPtr packet)
{
    if (!packet)
        RaiseOutOfMemory("Can't allocate packet", sizeof(AVPacket));
    return packet;
}

size_t MemoryHeldBy(const AVPacket& packet)
{
    // A kept packet holds its whole buffer in memory, which can be larger than the packet's own
    // data, so the buffer's size is what counts.
    return PACKET_OVERHEAD_BYTES + (packet.buf ? packet.buf->size : packet.size);
}

} // namespace

PacketPtr ReadAVPacket(AVFormatContext* context)
{
    PacketPtr packet = Checked(CreatePacket(0));
    return av_read_frame_fixed(context, packet.get()) >= 0 ? std::move(packet) : nullptr;
}

PacketReplay::Mark::Mark(const AVPacket& packet)
    : stream(packet.stream_index), size(packet.size), pts(packet.pts), dts(packet.dts), flags(packet.flags),
      sideDataCount(packet.side_data_elems)
{
}

PacketPtr PacketReplay::Read(AVFormatContext* context)
{
    if (m_recording)
    {
        if (m_next == m_kept.size())
            return ReadAndKeep(context);
        // At the null entry m_next stays put, so the end is reported again until a rewind.
        return m_kept[m_next] ? Checked(CopyPacket(m_kept[m_next++].get())) : nullptr;
    }
    if (m_kept.empty())
        return ReadAVPacket(context);

    PacketPtr packet = std::move(m_kept.front());
    m_kept.pop_front();
    return packet;
}

PacketPtr PacketReplay::ReadAndKeep(AVFormatContext* context)
{
    PacketPtr packet = ReadAVPacket(context);
    if (!packet)
    {
        m_kept.emplace_back();
        return nullptr;
    }

    m_kept.push_back(Checked(CopyPacket(packet.get())));
    ++m_next;
    m_keptBytes += MemoryHeldBy(*packet);
    if (m_keptBytes > m_byteLimit && HasKeptEnoughForMarks(context->nb_streams))
        Discard();
    return packet;
}

// However large the packets are, a seek can't be judged by one stream's alone.
bool PacketReplay::HasKeptEnoughForMarks(size_t streamCount) const
{
    std::set<int> streams;
    for (const PacketPtr& packet : m_kept)
        streams.insert(packet->stream_index);
    // ResumeAfterSeek reads no more packets than there are marks, so the first condition stops a
    // Discard from ending the recording in the middle of its comparison.
    return m_kept.size() > m_marks.size() && (m_kept.size() >= MIN_MARKS || streams.size() >= streamCount);
}

bool PacketReplay::Rewind()
{
    m_next = 0;
    return m_recording;
}

bool PacketReplay::ResumeAfterSeek(AVFormatContext* context)
{
    Discard();
    m_recording = true;
    const bool matches = std::ranges::all_of(m_marks, [&](const Mark& mark) {
        const PacketPtr packet = Read(context);
        return packet && Mark(*packet) == mark;
    });
    if (!matches)
    {
        m_recording = false; // these packets are not from the start, and must not become marks
        Discard();
    }
    return Rewind();
}

void PacketReplay::StopRecording()
{
    // This must come first: it does nothing once m_recording is false, and the erase removes
    // packets that it has to look at.
    MarkKeptPackets();
    m_kept.erase(m_kept.begin(), m_kept.begin() + static_cast<ptrdiff_t>(m_next));
    m_next = 0;
    m_recording = false;
}

void PacketReplay::Discard()
{
    StopRecording();
    m_kept.clear();
    m_keptBytes = 0;
}

// A seek treats each stream on its own, so the marks reach to the first packet of the latest stream.
void PacketReplay::MarkKeptPackets()
{
    if (!m_recording)
        return;

    // If the first audio packet comes at index 119, after video alone, count ends at 120 or more.
    size_t count = 0;
    std::set<int> streams;
    for (size_t index = 0; index < m_kept.size() && m_kept[index]; ++index)
    {
        if (streams.insert(m_kept[index]->stream_index).second || index < MIN_MARKS)
            count = index + 1;
    }
    while (m_marks.size() < count)
        m_marks.emplace_back(*m_kept[m_marks.size()]);
}

} // namespace Ostrel::Proc
