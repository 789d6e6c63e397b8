/*
 * Opens a disc, selects one of its titles and feeds that title's bytes to FFmpeg. OpenDVD has to
 * succeed before PlayTitle can, and PlayTitle creates the stream that the DVDProtocol callbacks
 * and the time and unit queries share. The track queries go by the current title's number instead;
 * while it is 0 they see an empty title and find no tracks. Disc times are in ticks and are
 * converted at this boundary.
 */
#include "Host/DVD/DVDWrapperContext.h"

#include "Host/DVD/Disc.h"
#include "Host/DVD/TitleStream.h"
#include "Host/FFmpeg/FFmpeg.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <set>

namespace Ostrel::Proc {

namespace {

int64_t ToMicroseconds(int64_t ticks)
{
    // av_rescale keeps the intermediate product from overflowing and rounds to the nearest
    // microsecond.
    return av_rescale(ticks, AV_TIME_BASE, DVD::TICKS_PER_SECOND);
}

// Null for a track that doesn't exist, or that the title doesn't use.
template <class Track>
const Track* FindTrack(const std::vector<Track>& tracks, int track)
{
    return track >= 0 && track < std::ssize(tracks) && tracks[track].stream ? &tracks[track] : nullptr;
}

bool HasScrambledSectors(const DVD::Disc& disc)
{
    std::set<int> seen;
    return std::ranges::any_of(disc.GetTitles(), [&](const DVD::Title& title) {
        // Several titles can share a title set; insert() reports whether the set is new, so each
        // is sampled at most once. The search ends at the first hit.
        return seen.insert(title.titleSet).second && disc.OpenVideoObjects(title.titleSet).HasScrambledSectors();
    });
}

std::string GetFolderName(const std::string& folder)
{
    boost::system::error_code error;
    // canonical() resolves links and dots, so a path such as "." still yields the folder's real
    // name.
    return boost::filesystem::is_directory(folder, error)
               ? boost::filesystem::canonical(folder, error).filename().string()
               : std::string();
}

} // namespace

DVDWrapperContext::DVDWrapperContext() = default;
DVDWrapperContext::~DVDWrapperContext() = default;

bool DVDWrapperContext::OpenDVD(const std::string& path, const std::string& root)
{
    // The stream was made from the previous disc, so it goes before that disc is replaced.
    m_stream.reset();
    m_currentTitle = 0;
    m_isEncrypted.reset();
    m_url = path;
    m_disc = DVD::Disc::Open(path);
    m_name = m_disc ? m_disc->GetVolumeName() : std::string();
    if (m_disc && m_name.empty())
        m_name = GetFolderName(root);
    return m_disc != nullptr;
}

bool DVDWrapperContext::GetTitleString(std::string& text) const
{
    text = m_name;
    return text.empty();
}

bool DVDWrapperContext::IsEncrypted()
{
    // Sampling can miss scrambled sectors, so those met while reading override a remembered "no".
    // The sampling itself runs at most once per opened disc.
    if (m_stream && m_stream->HasReadScrambledSectors())
        m_isEncrypted = true;
    if (!m_isEncrypted)
        m_isEncrypted = m_disc && HasScrambledSectors(*m_disc);
    return *m_isEncrypted;
}

// A title that doesn't exist is an empty one.
const DVD::Title& DVDWrapperContext::GetTitle(uint32_t title) const
{
    static const DVD::Title none;
    // A negative number from PlayTitle arrives here as a huge unsigned one and fails the upper
    // bound: -1 becomes 4294967295. Without a disc the count is 0, so m_disc isn't touched.
    return title >= 1 && title <= static_cast<uint32_t>(GetTitleCount()) ? m_disc->GetTitles()[title - 1] : none;
}

int64_t DVDWrapperContext::GetDiskDuration() const
{
    int64_t duration = 0;
    for (int title = 1; title <= GetTitleCount(); ++title)
        duration += ToMicroseconds(GetTitle(title).duration);
    return duration;
}

int DVDWrapperContext::GetTitleCount() const
{
    return m_disc ? static_cast<int>(m_disc->GetTitles().size()) : 0;
}

int64_t DVDWrapperContext::GetTitleDuration(uint32_t title) const
{
    // Having no cells marks a title as unknown, which keeps it apart from one whose duration is 0.
    return GetTitle(title).cells.empty() ? AV_NOPTS_VALUE : ToMicroseconds(GetTitle(title).duration);
}

int DVDWrapperContext::GetChapterCount(uint32_t title) const
{
    return GetTitle(title).chapterCount;
}

bool DVDWrapperContext::PlayTitle(int title)
{
    // Clearing both first means that each early return below leaves no title playing.
    m_stream.reset();
    m_currentTitle = 0;

    const DVD::Title& wanted = GetTitle(title);
    if (wanted.cells.empty())
        return false;
    auto stream = std::make_unique<DVD::TitleStream>(wanted, m_disc->OpenVideoObjects(wanted.titleSet));
    if (stream->GetSize() == 0)
        return false;

    // Set together, and only after all checks, so that a nonzero current title goes with a stream.
    m_stream = std::move(stream);
    m_currentTitle = title;
    return true;
}

int64_t DVDWrapperContext::GetCurrentTime()
{
    // Divides by the ticks in one millisecond and drops the fraction.
    return m_stream ? m_stream->GetTime() / (DVD::TICKS_PER_SECOND / 1000) : 0;
}

std::optional<int64_t> DVDWrapperContext::GetTimestampOrigin()
{
    if (m_stream && m_stream->HasTitleTimestamps())
        return DVD::TitleStream::TIMESTAMP_ORIGIN;
    return std::nullopt;
}

int64_t DVDWrapperContext::FindUnitByTime(int64_t time)
{
    return m_stream ? m_stream->FindUnitByTime(av_rescale(time, DVD::TICKS_PER_SECOND, AV_TIME_BASE)) : 0;
}

int64_t DVDWrapperContext::FindUnitByPosition(int64_t position)
{
    return m_stream ? m_stream->FindUnitByPosition(position) : 0;
}

int DVDWrapperContext::GetAudioTrackCount() const
{
    // Unused tracks leave gaps, so the count is no upper limit for track numbers: with tracks 0
    // and 2 in use it is 2, yet track 2 is valid.
    return std::ranges::count_if(GetTitle(m_currentTitle).audioTracks,
                                 [](const DVD::Track& track) { return track.stream.has_value(); });
}

int DVDWrapperContext::GetAudioLogicalStream(uint8_t stream) const
{
    const auto& tracks = GetTitle(m_currentTitle).audioTracks;
    // Stream 0x8A is looked up as 2. A track without a stream compares unequal to every number, so
    // it is passed over.
    const auto track =
        std::ranges::find_if(tracks, [&](const DVD::Track& each) { return each.stream == (stream & 7); });
    return track == tracks.end() ? -1 : static_cast<int>(track - tracks.begin());
}

bool DVDWrapperContext::GetChannels(int track, int& channels) const
{
    // `channels` is left as it was when the track isn't found.
    const auto* found = FindTrack(GetTitle(m_currentTitle).audioTracks, track);
    if (found)
        channels = found->channels;
    return found != nullptr;
}

bool DVDWrapperContext::GetSampleFrequency(int track, int& rate) const
{
    const auto* found = FindTrack(GetTitle(m_currentTitle).audioTracks, track);
    if (found)
        rate = found->sampleRate;
    return found != nullptr;
}

bool DVDWrapperContext::GetAudioTrackLanguage(std::string& text, int stream) const
{
    // An unmatched stream gives track -1, which FindTrack answers with null.
    const auto* found = FindTrack(GetTitle(m_currentTitle).audioTracks, GetAudioLogicalStream(stream));
    if (!found || found->language == 0)
        return false;
    text = LanguageToText(found->language);
    return true;
}

int DVDWrapperContext::GetSpuLogicalStream(int track) const
{
    const auto* found = FindTrack(GetTitle(m_currentTitle).subtitleTracks, track);
    return found ? found->stream.value_or(-1) : -1;
}

uint16_t DVDWrapperContext::GetSpuStreamToLang(int track) const
{
    const auto* found = FindTrack(GetTitle(m_currentTitle).subtitleTracks, track);
    return found ? found->language : 0;
}

int DVDProtocol::DVDRead(void* opaque, uint8_t* buffer, int size) noexcept
{
    DVD::TitleStream* stream = static_cast<DVDWrapperContext*>(opaque)->m_stream.get();
    if (!stream || size <= 0)
        return AVERROR(EINVAL);
    if (const size_t count = stream->Read({buffer, static_cast<size_t>(size)}))
        return static_cast<int>(count);
    // Reading no bytes means either the end or a failure, and the position tells which. FFmpeg
    // needs the distinction to know whether the title finished normally.
    return stream->GetPosition() >= stream->GetSize() ? AVERROR_EOF : AVERROR(EIO);
}

int64_t DVDProtocol::DVDSeek(void* opaque, int64_t offset, int whence) noexcept
{
    DVD::TitleStream* stream = static_cast<DVDWrapperContext*>(opaque)->m_stream.get();
    if (!stream)
        return AVERROR(EINVAL);

    int64_t base = 0;
    // FFmpeg may add AVSEEK_FORCE to any mode as a flag, so it is masked out before comparing.
    switch (whence & ~AVSEEK_FORCE)
    {
    case AVSEEK_SIZE:
        // A size query leaves the read position alone.
        return stream->GetSize();
    case SEEK_SET:
        break;
    case SEEK_CUR:
        base = stream->GetPosition();
        break;
    case SEEK_END:
        base = stream->GetSize();
        break;
    default:
        return AVERROR(EINVAL);
    }

    int64_t position = 0;
    // In a title of 1000 bytes, SEEK_END with -200 gives 800, while -2000 gives -1000 and is
    // refused. A position past the end isn't refused here but handed on to the stream.
    if (__builtin_add_overflow(base, offset, &position) || position < 0)
        return AVERROR(EINVAL);
    stream->Seek(position);
    return position;
}

} // namespace Ostrel::Proc
