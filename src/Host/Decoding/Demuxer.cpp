/*
 * Splits a parser's single sequence of packets into streams that can be read independently. A
 * DemuxedStream opens its queue when it is made and closes it when it is destroyed; in between,
 * its reads pull packets from the shared parser and leave those of other open streams in their
 * queues. Since the parser has just one position, a seek by one stream moves them all.
 */
#include "Host/Decoding/Demuxer.h"

#include "Host/Proc/Errors.h"

#include <deque>
#include <map>

namespace Ostrel::Proc {

namespace {

// A stream is open exactly while m_queues has an entry for it, even an empty one.
class QueueingDemuxer final : public RefCounted<IDemuxer>
{
public:
    explicit QueueingDemuxer(boost::intrusive_ptr<IParser> parser) : m_parser(std::move(parser)) {}

    IParser& GetParser() override { return *m_parser; }

    void OpenStream(uint32_t stream) override
    {
        if (stream >= m_parser->GetStreamCount())
            Raise<ProcException>("No such stream", TagStreamIndex(stream));
        if (!m_queues.try_emplace(stream).second)
            Raise<ProcException>("The stream has a reader already", TagStreamIndex(stream));
    }

    // Packets still waiting are dropped with the queue.
    void CloseStream(uint32_t stream) override { m_queues.erase(stream); }

    boost::intrusive_ptr<IDataPacket> ReadPacket(uint32_t stream) override
    {
        // Raises std::out_of_range for a stream that isn't open. The reference stays valid while
        // other queues grow.
        auto& queue = m_queues.at(stream);
        while (queue.empty())
        {
            auto packet = m_parser->GetNextPacket();
            if (!packet)
                return nullptr;
            // Packets of streams without a queue are dropped here, so a stream opened later
            // doesn't get what was passed before.
            if (const auto owner = m_queues.find(packet->GetStreamIndex()); owner != m_queues.end())
                owner->second.push_back(std::move(packet));
        }
        auto packet = std::move(queue.front());
        queue.pop_front();
        return packet;
    }

    void Seek(uint32_t stream, int64_t time) override
    {
        m_parser->Seek(stream, time);
        // What is queued comes from before the move and would otherwise be delivered ahead of the
        // packets at the new place.
        for (auto& [index, queue] : m_queues)
            queue.clear();
    }

private:
    boost::intrusive_ptr<IParser> m_parser;
    std::map<uint32_t, std::deque<boost::intrusive_ptr<IDataPacket>>> m_queues;
};

class DemuxedStream final : public RefCounted<IStream>
{
public:
    DemuxedStream(boost::intrusive_ptr<IDemuxer> demuxer, uint32_t index)
        : m_demuxer(std::move(demuxer)), m_index(index)
    {
        // If this raises, the destructor doesn't run, so the queue of the stream's existing reader
        // is left alone.
        m_demuxer->OpenStream(m_index);
    }

    ~DemuxedStream() override { m_demuxer->CloseStream(m_index); }

    boost::intrusive_ptr<Conf::IFormatCodec> GetFormatCodec() override
    {
        return m_demuxer->GetParser().GetFormatCodec(m_index);
    }
    int64_t GetDuration() override { return m_demuxer->GetParser().GetDuration(); }
    void Seek(int64_t time) override { m_demuxer->Seek(m_index, time); }
    boost::intrusive_ptr<IDataPacket> ReadPacket() override { return m_demuxer->ReadPacket(m_index); }

private:
    // Shared, so the demuxer and its parser live at least as long as any stream made from them.
    boost::intrusive_ptr<IDemuxer> m_demuxer;
    uint32_t m_index;
};

class DemuxerStreamReader final : public RefCounted<IStreamReader>
{
public:
    explicit DemuxerStreamReader(boost::intrusive_ptr<IDemuxer> demuxer) : m_demuxer(std::move(demuxer)) {}

    // A negative index turns into a huge unsigned one, -1 into 4294967295, and OpenStream refuses
    // it as no such stream.
    boost::intrusive_ptr<IStream> GetStream(int index) override { return new DemuxedStream(m_demuxer, index); }

private:
    boost::intrusive_ptr<IDemuxer> m_demuxer;
};

} // namespace

boost::intrusive_ptr<IDemuxer> DemuxerQueue::Create(boost::intrusive_ptr<IParser> parser)
{
    return new QueueingDemuxer(std::move(parser));
}

boost::intrusive_ptr<IStreamReader> StreamReader::Create(boost::intrusive_ptr<IDemuxer> demuxer)
{
    return new DemuxerStreamReader(std::move(demuxer));
}

} // namespace Ostrel::Proc
