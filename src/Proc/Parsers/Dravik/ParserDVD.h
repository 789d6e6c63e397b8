#pragma once

#include "Host/DVD/DVDWrapperContext.h"
#include "Proc/Parsers/Dravik/Dravik.h"
#include "Proc/Parsers/Dravik/TitleClock.h"

namespace Ostrel::Proc {

/// The parser of one DVD title, which the host's navigation delivers as an MPEG program stream.
///
/// The disc's own tables complete what FFmpeg finds, times count from the start of the title, and
/// seeking goes by byte position.
class ParserDVD final : public Dravik
{
public:
    /// Opens and analyses the title that the source's DVD path names. Raises ParserException.
    static boost::intrusive_ptr<IParser> Create(const boost::intrusive_ptr<IMediaSource>& source);

    /// The same for the open title of an AVFormatContextInputDVD. The parser shares the input, and
    /// must be released before another title is opened on it.
    static boost::intrusive_ptr<IParser> CreateFromContext(const std::shared_ptr<AVFormatContextContainer>& context);

    boost::intrusive_ptr<Conf::IFormatFile> GetFormatFile() override;

    /// The next packet lies at the time or up to three seconds before it, as far as the title has
    /// one there. Raises only for wrong arguments.
    void Seek(uint32_t stream, int64_t time) override;

    PacketPtr GetNextAVPacket() override;
    void CompleteStreamInfo() override;
    void Close() override;

private:
    ParserDVD() = default;

    /// Needs an open input.
    DVDWrapperContext& Navigation() const { return *static_cast<DVDWrapperContext*>(Context()->pb->opaque); }

    // ParserDVD.cpp: opening, reading and seeking.
    void OpenSource(const boost::intrusive_ptr<IMediaSource>& source);
    void OpenContext(const std::shared_ptr<AVFormatContextContainer>& context);
    void ReturnToStart() override;
    PacketPtr ReadPacket();
    bool MoveToByte(int64_t position);
    std::optional<int64_t> PeekAt(int64_t position);
    bool SeekByProportion(int64_t time);

    // ParserDVDStreams.cpp: the steps of CompleteStreamInfo.
    void SearchMissingAudio();
    void CompleteAudioStreams();
    void CompleteSubtitleStreams();
    void PutDiscardedStreamsAside();
    void RenumberStreamState(const std::vector<uint32_t>& newIndices);
    void TakeTitleAndDuration();
    uint32_t CountStreamsToExpose() const override { return m_streamCount; }

    TitleClock m_clock;
    PacketPtr m_pendingPacket; ///< read by Seek to learn where it is, and handed out first
};

} // namespace Ostrel::Proc
