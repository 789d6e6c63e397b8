// A codec header that can't be decoded is never fatal: the stream does without what it would have added.

#include "Proc/Parsers/Dravik/Dravik.h"

#include "Host/FFmpeg/CodecUtils.h"
#include "Host/Proc/BlobFF.h"
#include "Proc/CodecParsers/AV1CodecParser.h"
#include "Proc/CodecParsers/H264CodecParams.h"
#include "Proc/CodecParsers/H26xBitstreamParser.h"
#include "Proc/CodecParsers/HEVCCodecParams.h"
#include "Proc/CodecParsers/VP9CodecParser.h"
#include "Proc/Parsers/Dravik/Rules/FrameRate.h"
#include "Proc/Parsers/Dravik/ValueOr.h"

#include <glog/logging.h>

namespace Ostrel::Proc {
namespace {

using namespace CodecParsers;
using Blob = boost::intrusive_ptr<IBlob>;

// UpdateAACConfig replaces this number with 8, because m_aacConfigs holds a count of channels.
constexpr uint8_t AAC_CONFIGURATION_7_1 = 7;

/// What the function returns, or an empty value of that type when it raises.
template <class Function>
std::invoke_result_t<Function> OrEmpty(Function function, const char* logLine = nullptr)
{
    // Swallows only what derives from std::exception. The result type must be
    // default-constructible, and a caller can't tell a failure from a function that itself
    // returned an empty value.
    try
    {
        return function();
    }
    catch (const std::exception&)
    {
        // Without a log line the failure stays silent, which suits callers that have a fallback.
        LOG_IF(ERROR, logLine) << logLine;
        return {};
    }
}

template <class Store>
auto FirstSPS(const Store& store)
{
    // A header without any SPS gives null instead of calling front() on an empty container.
    return store.sps.empty() ? nullptr : store.sps.front();
}

std::shared_ptr<const H264_SPS> DecodeAVCHeader(const H264Parser& parser)
{
    // Catching the failure here rather than in ParseH26xHeaders leaves the parser registered for
    // the stream even when its SPS can't be decoded.
    return OrEmpty([&] { return FirstSPS(*parser.GetParameterSets()); }, "Failed to decode AVC header");
}

std::shared_ptr<const HEVC_SPS> DecodeHEVCHeader(const HEVCParser& parser)
{
    return OrEmpty([&] { return FirstSPS(*parser.GetParameterSets()); }, "Failed to decode HEVC header");
}

/// The user data of an MPEG-1 video packet, with its start code; null when there is none.
Blob MakeMpegVideoConfig(const AVPacket& packet)
{
    constexpr uint8_t USER_DATA_START_CODE[] = {0x00, 0x00, 0x01, 0xB2};
    constexpr uint8_t START_CODE_PREFIX[] = {0x00, 0x00, 0x01};

    const auto payload = GetPayload(packet);
    const auto code = std::ranges::search(payload, USER_DATA_START_CODE);
    if (code.empty())
        return nullptr;
    // Starts behind the code just found, or its own prefix would match. 00 00 01 B2 41 42 00 00 01
    // B8 yields the first six bytes; with no further start code, next is empty at the payload's
    // end and the blob takes all the rest.
    const auto next = std::ranges::search(std::span(code.end(), payload.end()), START_CODE_PREFIX);
    return BlobFF::Create(std::span(code.begin(), next.begin()));
}

Blob MakeVP9CodecConfig(const AVPacket& packet, AVRational frameRate, AVChromaLocation chromaLocation,
                        const Conf::ColorSpace& colorSpace)
{
    return OrEmpty([&] {
        VP9FrameHeader header;
        header.Decode(&packet);
        // An unknown or non-positive rate becomes a default Rational, so that no meaningless
        // fraction reaches the record.
        const auto rate = IsPositive(frameRate) ? Conf::Rational(frameRate.num, frameRate.den) : Conf::Rational();
        return EncodeBlob(GetVPCodecConfigurationRecord(header, rate, chromaLocation, colorSpace));
    });
}

/// Null unless the extradata holds a sequence header that decodes.
Blob AV1CFromExtradata(const AVCodecParameters& parameters)
{
    const auto extradata = GetExtradata(parameters);
    if (extradata.empty())
        return nullptr;
    const auto parser = AV1Parser::CreateFromCodecConfiguration(BlobFF::Create(extradata));
    if (!parser->HasSequenceHeader())
        return nullptr;
    // The result is dropped on purpose: the call makes a broken sequence header raise here, so
    // that UpdateAV1Extradata turns to the packet instead.
    parser->GetSequenceHeader();
    return parser->ConvertToAV1C()->GetBlob();
}

/// Outside ISOBMFF the extradata may be bare OBUs, or missing; the host wants an av1C record.
void UpdateAV1Extradata(const AVPacket& packet, AVCodecParameters* parameters)
{
    Blob record = OrEmpty([&] { return AV1CFromExtradata(*parameters); });
    if (!record)
        record = OrEmpty([&]() -> Blob { return AV1Parser::CreateFromPacket(&packet)->ConvertToAV1C()->GetBlob(); });
    // When neither the extradata nor the packet yields a record, the existing extradata stays as
    // it was.
    if (record)
        SetExtradata(parameters, record);
}

AudioSpecificConfig ParseAACConfig(const Blob& adtsHeader)
{
    // A missing header, a failed conversion and an exception all end in a default configuration,
    // so the caller has to check validity before it stores the result.
    return OrEmpty([&] {
        const Blob bytes = adtsHeader ? ADTSDataToASCData(adtsHeader) : nullptr;
        return bytes ? DataToAudioSpecificConfig(bytes->GetBytes()) : AudioSpecificConfig{};
    });
}

} // namespace

void Dravik::ParseH26xHeaders()
{
    // Needs m_streamCount, so FindStreamInfo calls this only after SetStreamCount.
    for (const AVStream* stream : ExposedStreams())
    {
        const auto extradata = GetExtradata(*stream->codecpar);
        if (extradata.empty())
            continue;
        // The try block sits inside the loop, so one stream's broken header doesn't keep the
        // others from being parsed.
        try
        {
            if (stream->codecpar->codec_id == AV_CODEC_ID_H264)
            {
                const auto parser = H264Parser::CreateFromCodecConfiguration(BlobFF::Create(extradata));
                // Stored before the SPS is decoded; a failure there leaves a parser here and a
                // null SPS in m_parsedSPS.
                m_bitstreamParsers[stream->index] = parser;
                m_parsedSPS[stream->index].h264 = DecodeAVCHeader(*parser);
            }
            else if (stream->codecpar->codec_id == AV_CODEC_ID_HEVC)
            {
                const auto parser = HEVCParser::CreateFromCodecConfiguration(BlobFF::Create(extradata));
                m_bitstreamParsers[stream->index] = parser;
                m_parsedSPS[stream->index].hevc = DecodeHEVCHeader(*parser);
            }
        }
        catch (const std::exception&)
        {
            LOG(ERROR) << "Failed to parse AVC/HEVC header";
        }
    }
}

Dravik::ParsedSPS Dravik::GetParsedSPS(uint32_t stream) const
{
    // A stream without an entry gets a ParsedSPS with both pointers null, so callers must test
    // them.
    return ValueOr(m_parsedSPS, stream, {});
}

// GetFirstPackets calls this for each packet just before UpdateAACConfig, which reads the AAC
// header that is stored here.
void Dravik::ExtractCodecConfig(const AVPacket& packet)
{
    const uint32_t index = packet.stream_index;
    // Tests for the entry and not for a non-null blob: a stream whose attempt ended in null is not
    // tried again with later packets.
    if (m_codecPrivateData.contains(index))
        return;

    const AVStream& stream = Stream(index);
    AVCodecParameters* parameters = stream.codecpar;
    const bool hasExtradata = parameters->extradata_size > 0;
    switch (parameters->codec_id)
    {
    case AV_CODEC_ID_MPEG1VIDEO:
        // Stores null too when the packet has no user data, so only the first packet offered is
        // searched.
        m_codecPrivateData[index] = MakeMpegVideoConfig(packet);
        break;
    // An ADTS header is stored if the packet has one. With extradata but no such header a null
    // entry is stored, which ends the search for this stream.
    case AV_CODEC_ID_AAC:
        // With neither, a later packet gets its turn.
        if (Blob header = OrEmpty([&] { return ExtractADTSHeader(&packet); }); header || hasExtradata)
            m_codecPrivateData[index] = std::move(header);
        break;
    case AV_CODEC_ID_VP9:
        // A stream that has extradata gets no entry here. Otherwise the record combines the frame
        // header with the frame rate, chroma location and colour space known for the stream.
        if (!hasExtradata)
            m_codecPrivateData[index] =
                MakeVP9CodecConfig(packet, DeclaredFrameRate(stream),
                                   EnumOr(parameters->chroma_location, AVCHROMA_LOC_NB, AVCHROMA_LOC_UNSPECIFIED),
                                   ValueOr(m_colorSpaces, index, {}));
        break;
    case AV_CODEC_ID_AV1:
        if (!m_formatISOBMFF)
        {
            // The record goes into the extradata, not into this map; the null entry only marks the
            // stream as done, so that later packets don't rewrite it.
            m_codecPrivateData[index] = nullptr;
            UpdateAV1Extradata(packet, parameters);
        }
        break;
    default:
        break;
    }
}

void Dravik::UpdateAACConfig(uint32_t stream)
{
    // The first valid configuration wins; later packets of the stream change nothing.
    if (Stream(stream).codecpar->codec_id != AV_CODEC_ID_AAC || m_aacConfigs.contains(stream))
        return;

    AudioSpecificConfig config = ParseAACConfig(ValueOr(m_codecPrivateData, stream, nullptr));
    // Without an entry HasAllAACConfigs stays false, so GetFirstPackets goes on to further
    // packets, up to its limit of MAX_FIRST_PACKETS reads.
    if (!IsValidAudioSpecificConfig(config))
        return;

    // The only configuration whose number is not its count of channels, ISO/IEC 14496-3 1.6.3.5.
    if (config.channelConfiguration == AAC_CONFIGURATION_7_1)
        config.channelConfiguration = 8;
    m_aacConfigs[stream] = std::move(config);
}

bool Dravik::HasAllAACConfigs() const
{
    // Streams of other codecs count as satisfied, so an input without AAC makes this true at once
    // and GetFirstPackets reads no packets beyond the first ones.
    return std::ranges::all_of(ExposedStreams(), [&](const AVStream* stream) {
        return stream->codecpar->codec_id != AV_CODEC_ID_AAC || m_aacConfigs.contains(stream->index);
    });
}

/// AAC LC with the rate and channels that the container states, for streams without ADTS headers.
Dravik::StreamMap<AudioSpecificConfig> Dravik::MakeDefaultAACConfigs() const
{
    // FindStreamInfo merges these in after the packets were read. The merge keeps existing keys,
    // so a configuration taken from an ADTS header takes precedence over the default.
    StreamMap<AudioSpecificConfig> configs;
    // Runs before probing, when FindStreamInfo has not yet set m_streamCount, so it walks the
    // context's streams rather than ExposedStreams.
    for (const AVStream* stream : GetStreams(Context()))
    {
        const AVCodecParameters& parameters = *stream->codecpar;
        if (parameters.codec_id != AV_CODEC_ID_AAC || parameters.ch_layout.nb_channels <= 0 ||
            parameters.sample_rate <= 0)
            continue;

        AudioSpecificConfig config;
        config.samplingFrequency = parameters.sample_rate;
        config.audioObjectType = AAC_LC_OBJECT_TYPE;
        // Already a count, as UpdateAACConfig stores it: eight channels give 8 here, not
        // configuration number 7.
        config.channelConfiguration = static_cast<uint8_t>(parameters.ch_layout.nb_channels);
        if (IsValidAudioSpecificConfig(config))
            configs.emplace(stream->index, std::move(config));
    }
    return configs;
}

} // namespace Ostrel::Proc
