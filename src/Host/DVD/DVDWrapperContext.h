#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Ostrel::Proc {

namespace DVD {
class Disc;
class TitleStream;
struct Title;
} // namespace DVD

/// Navigation on a DVD-Video disc: its titles, and a read position in one of them (see DVDProtocol).
///
/// Titles count from 1 and tracks from 0. Durations are microseconds. Nothing here raises for a
/// damaged disc, and nothing is decrypted. One thread at a time may use a context.
class DVDWrapperContext
{
public:
    DVDWrapperContext();
    ~DVDWrapperContext();

    /// `path` is the disc's folder, its VIDEO_TS folder or an image. `root` is the folder above
    /// VIDEO_TS, whose name stands in for the volume name that only an image has. No title plays yet.
    bool OpenDVD(const std::string& path, const std::string& root);

    /// No disc is open.
    bool IsDeviceNull() const { return !m_disc; }

    /// The path that OpenDVD was given.
    const std::string& GetURL() const { return m_url; }

    /// Puts the disc's name into `text`. Returns true when it has none.
    bool GetTitleString(std::string& text) const;

    /// Scrambled sectors are among those sampled from all title sets, or those read of the current title.
    bool IsEncrypted();

    /// The sum over all titles.
    int64_t GetDiskDuration() const;
    int GetTitleCount() const;

    /// AV_NOPTS_VALUE for a title that doesn't exist or whose IFO file can't be read.
    int64_t GetTitleDuration(uint32_t title) const;

    /// 0 for a title that doesn't exist.
    int GetChapterCount(uint32_t title) const;

    /// Moves to the start of the title. After a failure no title plays.
    bool PlayTitle(int title);

    /// 0 while no title plays. All that follows is about this title.
    int GetCurrentTitle() const { return m_currentTitle; }

    /// Milliseconds from the start of the title to the video object unit at the read position.
    int64_t GetCurrentTime();

    /// The timestamp that stands for the start of the title in the bytes at the read position. Unset
    /// where the disc's navigation data doesn't tell: timestamps may then start anywhere, and leap.
    std::optional<int64_t> GetTimestampOrigin();

    /// The byte position of the video object unit that holds a time in microseconds, or a byte
    /// position. Decoding can start there. Past the end, it is that of the last unit.
    int64_t FindUnitByTime(int64_t time);
    int64_t FindUnitByPosition(int64_t position);

    /// Counts the tracks that the title uses.
    int GetAudioTrackCount() const;

    /// The track that an audio stream carries, or -1. The stream's number is in the low three bits.
    int GetAudioLogicalStream(uint8_t stream) const;

    bool GetChannels(int track, int& channels) const;
    bool GetSampleFrequency(int track, int& rate) const;

    /// Two letters of ISO 639. `stream` is as for GetAudioLogicalStream.
    bool GetAudioTrackLanguage(std::string& text, int stream) const;

    /// The number of the stream that carries a subtitle track, or -1.
    int GetSpuLogicalStream(int track) const;

    /// Two letters of ISO 639, the first in the high byte; 0 when the disc names none.
    uint16_t GetSpuStreamToLang(int track) const;

private:
    friend struct DVDProtocol;

    const DVD::Title& GetTitle(uint32_t title) const;

    std::string m_url;
    std::string m_name;
    std::unique_ptr<DVD::Disc> m_disc;
    std::optional<bool> m_isEncrypted;
    int m_currentTitle = 0;
    std::unique_ptr<DVD::TitleStream> m_stream;
};

/// The two letters of a language as GetSpuStreamToLang gives it.
inline std::string LanguageToText(uint16_t language)
{
    return {static_cast<char>(language >> 8), static_cast<char>(language & 0xFF)};
}

/// FFmpeg's custom I/O over the title that plays, as DVD::TitleStream delivers it. The opaque is the DVDWrapperContext.
struct DVDProtocol
{
    static int DVDRead(void* opaque, uint8_t* buffer, int size) noexcept;
    static int64_t DVDSeek(void* opaque, int64_t offset, int whence) noexcept;
};

} // namespace Ostrel::Proc
