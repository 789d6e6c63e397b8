#pragma once

// The head of the decoding chain: from a parser's mixed packets to one stream's.

#include "Host/Proc/Parser.h"

namespace Ostrel::Proc {

/// Sorts a parser's packets by stream. Only those of streams that have a reader are kept.
class IDemuxer : public IRefCountable
{
public:
    virtual IParser& GetParser() = 0;

    /// Raises ProcException when the stream doesn't exist, or has a reader already.
    virtual void OpenStream(uint32_t stream) = 0;
    virtual void CloseStream(uint32_t stream) = 0;

    /// The next packet of an open stream; null at the end.
    virtual boost::intrusive_ptr<IDataPacket> ReadPacket(uint32_t stream) = 0;

    /// Moves all streams, as IParser::Seek does.
    virtual void Seek(uint32_t stream, int64_t time) = 0;
};

struct DemuxerQueue
{
    static boost::intrusive_ptr<IDemuxer> Create(boost::intrusive_ptr<IParser> parser);
};

/// The packets of one stream. Times are microseconds.
class IStream : public IRefCountable
{
public:
    virtual boost::intrusive_ptr<Conf::IFormatCodec> GetFormatCodec() = 0;

    /// That of the whole input.
    virtual int64_t GetDuration() = 0;

    virtual void Seek(int64_t time) = 0;

    /// Null at the end.
    virtual boost::intrusive_ptr<IDataPacket> ReadPacket() = 0;
};

class IStreamReader : public IRefCountable
{
public:
    /// The stream's packets are kept for as long as the result lives. Raises as IDemuxer::OpenStream does.
    virtual boost::intrusive_ptr<IStream> GetStream(int index) = 0;
};

struct StreamReader
{
    static boost::intrusive_ptr<IStreamReader> Create(boost::intrusive_ptr<IDemuxer> demuxer);
};

} // namespace Ostrel::Proc
