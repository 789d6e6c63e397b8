#include "Host/FFmpeg/CodecUtils.h"
#include "Proc/Parsers/Dravik/ParserDVD.h"

#include <algorithm>

namespace Ostrel::Proc {
namespace {

constexpr int64_t AUDIO_SEARCH_BYTES = 15'000'000;
constexpr int MAX_AUDIO_CHANNELS = 8;
constexpr int DEFAULT_SAMPLE_RATE = 48'000;

// Stream ids, as FFmpeg's program stream demuxer gives them.
constexpr int FIRST_AUDIO_ID = 0x80;
constexpr int FIRST_SUBTITLE_ID = 0x20;
constexpr int SUBTITLE_ID_COUNT = 64;

/// What the disc says about one subtitle stream.
struct SubtitleEntry
{
    bool hasTrack = false;

    /// It has no track of its own, but follows a stream that has one: it carries that track again,
    /// drawn for another shape of screen.
    bool borrowed = false;

    uint16_t language = 0;
};

using SubtitleMap = std::array<SubtitleEntry, SUBTITLE_ID_COUNT>;

SubtitleMap MapSubtitles(const DVDWrapperContext& navigation)
{
    SubtitleMap map;
    for (int track = 0; track < SUBTITLE_ID_COUNT; ++track)
    {
        if (const int number = navigation.GetSpuLogicalStream(track); number >= 0 && number < SUBTITLE_ID_COUNT)
            map[number] = {.hasTrack = true, .borrowed = false, .language = navigation.GetSpuStreamToLang(track)};
    }
    for (size_t number = 1; number < map.size(); ++number)
    {
        if (!map[number].hasTrack && map[number - 1].hasTrack)
            map[number] = {.hasTrack = true, .borrowed = true, .language = map[number - 1].language};
    }
    return map;
}

bool LacksAudioParameters(const AVCodecParameters& audio)
{
    const int channels = audio.ch_layout.nb_channels;
    return audio.codec_id != AV_CODEC_ID_NONE && (channels == 0 || channels > MAX_AUDIO_CHANNELS ||
                                                  audio.sample_rate == 0 || audio.format == AV_SAMPLE_FMT_NONE);
}

AVSampleFormat GetDecodedSampleFormat(AVCodecID codec)
{
    const AVCodec* decoder = FindDecoder(codec, ImplNames::FFMPEG);
    const void* formats = nullptr;
    if (decoder)
        avcodec_get_supported_config(nullptr, decoder, AV_CODEC_CONFIG_SAMPLE_FORMAT, 0, &formats, nullptr);
    return formats ? *static_cast<const AVSampleFormat*>(formats) : AV_SAMPLE_FMT_S16P;
}

void SetChannels(AVCodecParameters& audio, int channels)
{
    av_channel_layout_uninit(&audio.ch_layout);
    audio.ch_layout = DefaultAVChannelLayout(channels);
}

// For a stream that starts too late for FFmpeg's probing to decode any of it.
void FillAudioParameters(AVCodecParameters& audio, const DVDWrapperContext& navigation, int track)
{
    if (int channels = 0; navigation.GetChannels(track, channels))
        SetChannels(audio, channels);
    if (audio.ch_layout.nb_channels <= 0)
        SetChannels(audio, audio.codec_id == AV_CODEC_ID_AC3 ? 6 : 2);

    if (int rate = 0; audio.sample_rate == 0 && navigation.GetSampleFrequency(track, rate))
        audio.sample_rate = rate;
    if (audio.sample_rate == 0)
        audio.sample_rate = DEFAULT_SAMPLE_RATE;

    if (audio.format == AV_SAMPLE_FMT_NONE)
        audio.format = GetDecodedSampleFormat(audio.codec_id);
}

// Without its type, FFmpeg can't choose it as the best subtitle stream either.
void Discard(AVStream& stream)
{
    stream.discard = AVDISCARD_ALL;
    stream.codecpar->codec_type = AVMEDIA_TYPE_DATA;
}

template <class Table>
void Renumber(Table& table, const std::vector<uint32_t>& newIndices)
{
    const Table old = table;
    for (size_t index = 0; index < newIndices.size(); ++index)
        table[newIndices[index]] = old[index];
}

template <class Value>
void Renumber(std::unordered_map<uint32_t, Value>& map, const std::vector<uint32_t>& newIndices)
{
    for (auto& [index, value] : std::exchange(map, {}))
        map.emplace(newIndices.at(index), std::move(value));
}

} // namespace

void ParserDVD::CompleteStreamInfo()
{
    if (!Context())
        return;
    SearchMissingAudio();
    CompleteAudioStreams();
    CompleteSubtitleStreams();
    PutDiscardedStreamsAside();
    TakeTitleAndDuration();

    // The packets that have been read ahead carry the old stream indices.
    ReturnToStart();
}

// The demuxer learns of a stream only from its first packet. The number of all streams is no guide:
// the doubles of subtitle tracks can make it up while audio is still missing.
void ParserDVD::SearchMissingAudio()
{
    const auto isAudio = [](const AVStream* stream) { return IsAudio(*stream); };
    const int audioTracks = Navigation().GetAudioTrackCount();
    const auto lacksAudio = [&] { return std::ranges::count_if(GetStreams(Context()), isAudio) < audioTracks; };

    PacketPtr packet;
    for (int64_t bytes = 0; bytes < AUDIO_SEARCH_BYTES && lacksAudio() && (packet = ReadAVPacket(Context()));)
        bytes += packet->size;
    SetStreamCount(Context()->nb_streams);
}

void ParserDVD::CompleteAudioStreams()
{
    const DVDWrapperContext& navigation = Navigation();
    for (AVStream* stream : ExposedStreams())
    {
        if (!IsAudio(*stream))
            continue;
        const int number = stream->id - FIRST_AUDIO_ID;
        if (LacksAudioParameters(*stream->codecpar))
            FillAudioParameters(*stream->codecpar, navigation, navigation.GetAudioLogicalStream(number));
        if (std::string language; navigation.GetAudioTrackLanguage(language, number) && language.size() == 2)
            PutMetadata(&stream->metadata, "language", language);
    }
}

/// Adds the streams of the disc's subtitle tracks, names their languages, and discards their doubles.
void ParserDVD::CompleteSubtitleStreams()
{
    const SubtitleMap map = MapSubtitles(Navigation());
    for (int number = 0; number < SUBTITLE_ID_COUNT; ++number)
    {
        const int id = FIRST_SUBTITLE_ID + number;
        const auto hasId = [id](const AVStream* stream) { return stream->id == id; };
        if (map[number].hasTrack && !map[number].borrowed && std::ranges::none_of(ExposedStreams(), hasId))
            AddDVDSubtitleStream(id);
    }

    for (AVStream* stream : ExposedStreams())
    {
        if (!IsSubtitle(*stream))
            continue;
        const int number = stream->id - FIRST_SUBTITLE_ID;
        if (number < 0 || number >= SUBTITLE_ID_COUNT || map[number].borrowed)
            Discard(*stream);
        else if (map[number].language != 0)
            PutMetadata(&stream->metadata, "language", LanguageToText(map[number].language));
    }
}

/// Moves the discarded streams behind the others, and out of the host's sight.
void ParserDVD::PutDiscardedStreamsAside()
{
    const auto streams = ExposedStreams();
    const auto isAside = [](const AVStream* stream) { return stream->discard == AVDISCARD_ALL; };
    std::ranges::sort(streams, {}, [&](const AVStream* stream) { return std::pair(isAside(stream), stream->index); });

    std::vector<uint32_t> newIndices(streams.size());
    for (uint32_t index = 0; index < streams.size(); ++index)
        newIndices[std::exchange(streams[index]->index, index)] = index;
    RenumberStreamState(newIndices);
    SetStreamCount(streams.size() - std::ranges::count_if(streams, isAside));

    // The first stream of a type, which the host takes for its default, may have been put aside.
    ChooseDefaultStreams();
}

/// All that the analysis has recorded by the time it calls CompleteStreamInfo.
void ParserDVD::RenumberStreamState(const std::vector<uint32_t>& newIndices)
{
    const auto renumber = [&](auto&... tables) { (Renumber(tables, newIndices), ...); };
    renumber(m_defaultStreams, m_firstPacketSeen, m_timestampShift, m_dtsShift, m_palettes, m_bitstreamParsers,
             m_parsedSPS, m_codecPrivateData, m_aacConfigs, m_colorSpaces, m_pixelFormats);
}

void ParserDVD::TakeTitleAndDuration()
{
    const DVDWrapperContext& navigation = Navigation();
    if (std::string text; !navigation.GetTitleString(text))
        PutMetadata(&Context()->metadata, "title", text);
    if (const int64_t duration = navigation.GetTitleDuration(navigation.GetCurrentTitle()); duration != AV_NOPTS_VALUE)
        Context()->duration = duration;
}

} // namespace Ostrel::Proc
