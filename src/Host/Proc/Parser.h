#pragma once

#include "Host/Conf/FormatCodec.h"
#include "Host/Conf/FormatFile.h"
#include "Host/Proc/DataPacket.h"
#include "Host/Proc/ImplInfo.h"
#include "Host/Proc/MediaSource.h"
#include "Host/Proc/Settings.h"

namespace Ostrel::Proc {

/// One opened input. Times are microseconds from its start. One thread at a time may use a parser.
class IParser : public IRefCountable
{
public:
    virtual int64_t GetDuration() = 0;

    /// The duration that SettingsParser::m_streamDurationMode asks for.
    virtual int64_t GetStreamDuration(uint32_t stream) = 0;

    /// In bytes; 0 when unknown.
    virtual int64_t GetFileSize() = 0;

    /// A new description on each call.
    virtual boost::intrusive_ptr<Conf::IFormatFile> GetFormatFile() = 0;

    virtual uint32_t GetStreamCount() = 0;
    virtual MediaType GetStreamMediaType(uint32_t stream) = 0;

    /// An undefined description for a stream that can't be described or doesn't exist.
    virtual boost::intrusive_ptr<Conf::IFormatCodec> GetFormatCodec(uint32_t stream) = 0;

    /// The best video stream, else audio, else subtitle stream; -1 without streams.
    virtual int32_t GetMainStreamIndex() = 0;

    /// A property named "Source" that holds the path which the host gave.
    virtual Core::Property GetSourceProperty() = 0;

    /// Moves all streams to about that time of the given one. Raises when it can't.
    virtual void Seek(uint32_t stream, int64_t time) = 0;

    /// Null at the end of the input, and after a read error.
    virtual boost::intrusive_ptr<IDataPacket> GetNextPacket() = 0;

    /// The same packet before it is wrapped, with repaired times in its stream's time base.
    virtual PacketPtr GetNextAVPacket() = 0;

    /// Settles what FFmpeg leaves open, the duration above all. Opening calls it.
    virtual void CompleteStreamInfo() = 0;

    /// Lets go of the input. Afterwards every operation answers empty or raises.
    virtual void Close() = 0;
};

/// Makes parsers for one input format, whose name it bears.
class IParserCreator : public IImplInfo
{
public:
    using IImplInfo::IImplInfo;

    virtual boost::intrusive_ptr<IParser> CreateParser(const boost::intrusive_ptr<IMediaSource>& source,
                                                       const SettingsParser& settings) = 0;
};

} // namespace Ostrel::Proc
