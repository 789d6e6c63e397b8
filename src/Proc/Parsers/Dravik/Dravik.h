#pragma once

#include "Host/FFmpeg/FormatUtils.h"
#include "Host/FFmpeg/SafeTypes.h"
#include "Host/Proc/Errors.h"
#include "Host/Proc/Parser.h"
#include "Proc/CodecParsers/AACCodecParser.h"
#include "Proc/Parsers/Dravik/PacketReplay.h"
#include "Proc/Parsers/Dravik/Rules/Duration.h"
#include "Proc/Parsers/Dravik/Rules/Timestamps.h"

#include <array>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Ostrel::Proc {

namespace CodecParsers {
class H26xParser;
struct H264_SPS;
struct HEVC_SPS;
} // namespace CodecParsers

/// The container parser: one opened input, read with libavformat.
///
/// Each group of operations below has a source file of its own. Per-stream state goes by FFmpeg's
/// stream index, and timestamps are in their stream's time base unless they say otherwise.
class Dravik : public RefCounted<IParser>
{
public:
    /// Opens and analyses the input. A forced format applies to an input with a path; null probes for one.
    /// Raises ParserException, or Core::IOException with ERROR_IO.
    static boost::intrusive_ptr<IParser> Create(const boost::intrusive_ptr<IMediaSource>& source,
                                                const SettingsParser& settings, const AVInputFormat* forcedFormat);

    ~Dravik() override;

    int64_t GetDuration() override;
    int64_t GetStreamDuration(uint32_t stream) override;
    int64_t GetFileSize() override;
    boost::intrusive_ptr<Conf::IFormatFile> GetFormatFile() override;
    uint32_t GetStreamCount() override;
    MediaType GetStreamMediaType(uint32_t stream) override;
    boost::intrusive_ptr<Conf::IFormatCodec> GetFormatCodec(uint32_t stream) override;
    int32_t GetMainStreamIndex() override;
    Core::Property GetSourceProperty() override;
    void Seek(uint32_t stream, int64_t time) override;
    boost::intrusive_ptr<IDataPacket> GetNextPacket() override;
    PacketPtr GetNextAVPacket() override;
    void CompleteStreamInfo() override;
    void Close() override;

    /// Tells the usage tracker of the file, its format and its codecs.
    void ReportFileOpened();

protected:
    static constexpr uint32_t MAX_STREAMS = 1024;

    template <class Value>
    using StreamTable = std::array<Value, MAX_STREAMS>;

    template <class Value>
    using StreamMap = std::unordered_map<uint32_t, Value>;

    Dravik() = default;

    /// Null once the parser is closed. Reopen replaces it, so don't hold it across a seek or a rewind.
    AVFormatContext* Context() const { return m_context ? m_context->Get() : nullptr; }
    AVStream& Stream(uint32_t index) const { return *Context()->streams[index]; }
    std::span<AVStream*> ExposedStreams() const { return GetStreams(Context()).first(m_streamCount); }

    /// Analyses m_context, which was just opened, and ends with ReturnToStart. False when FFmpeg finds
    /// no codec parameters at all.
    bool FindStreamInfo();

    /// Makes the input's very first packet the next one that the host gets.
    virtual void ReturnToStart();

    /// Sets m_streamCount and sizes the per-stream vectors to it.
    void SetStreamCount(size_t count);

    /// The streams that the host gets to see once the analysis is done.
    virtual uint32_t CountStreamsToExpose() const { return Context()->nb_streams; }

    /// Marks the exposed streams that the container marks, and the first of each type that has no marked
    /// one; every other stream is not a default.
    void ChooseDefaultStreams();

    /// Adds a stream that the demuxer has not met yet. Returns its index, or -1 when it can't.
    int AddDVDSubtitleStream(int id);

    /// Notes m_firstPacketPos; false, with a log line, for a packet of a stream that is not exposed.
    bool AcceptPacket(const AVPacket& packet);

    [[noreturn]] void RaiseNoStreamInfo(const Message& message = "Can't find stream info") const;

private:
    static constexpr uint8_t AAC_LC_OBJECT_TYPE = 2;

    enum SWFKind
    {
        NOT_SWF = 0,
        PLAIN_SWF = 1,
        COMPRESSED_SWF = 2,
    };

    /// The sequence parameter set with the lowest id; at most one of the two is set.
    struct ParsedSPS
    {
        std::shared_ptr<const CodecParsers::H264_SPS> h264;
        std::shared_ptr<const CodecParsers::HEVC_SPS> hevc;
    };

    struct LastTimestamp
    {
        int64_t timestamp = 0;
        int64_t duration = 0;

        int64_t End() const { return AddTime(timestamp, duration); }
    };

    // Dravik.cpp: opening and closing.
    void Open(const boost::intrusive_ptr<IMediaSource>& source, const SettingsParser& settings,
              const AVInputFormat* forcedFormat);
    ioPath ConvertUtf16ToUtf8File(const ioPath& path);
    std::shared_ptr<AVFormatContextContainer> OpenInput(SafeIOContext& io,
                                                        const Message& unsupported = "Unsupported format");
    void ClassifyContainer();
    void RecogniseHEVCInAVI();
    void TagSubtitleCharset();
    void Reopen();
    void ReportOpenError(const std::string& message, const std::string& detail) const;
    std::string GetLowerCaseExtension() const;
    [[noreturn]] void RaiseUnsupportedFormat(const Message& message = "Unsupported format") const;

    // DravikAnalysis.cpp: the steps of FindStreamInfo.
    void DetectM4PDRM() const;
    bool ProbeStreams();
    void CheckStreamIds();
    void InspectProgramStream();
    void RepairRawTimeBases();
    void GetFirstPackets();
    void AlignStartTimes(const std::vector<PacketPtr>& firstPackets);
    int64_t GetContainerStart(const AVStream& stream) const;
    void SettleDuration();
    void RequireDuration(const Message& message = "Can't detect file duration") const;

    // DravikCodecConfig.cpp: what the codec headers add.
    void ParseH26xHeaders();
    void ExtractCodecConfig(const AVPacket& packet);
    void UpdateAACConfig(uint32_t stream);
    bool HasAllAACConfigs() const;
    StreamMap<CodecParsers::AudioSpecificConfig> MakeDefaultAACConfigs() const;
    ParsedSPS GetParsedSPS(uint32_t stream) const;

    // DravikStreamProperties.cpp: what FFmpeg leaves unset or wrong.
    void DetectColorSpaces();
    Conf::ColorSpace RecoverColorSpace(const AVStream& stream, Conf::ColorSpace declared) const;
    void DetectPixelFormats();
    void DetectMatroskaAlpha(const std::vector<PacketPtr>& firstPackets);
    void CorrectFrameRates();
    void RecoverBitrates();
    void DetectSSASubtitles();

    // DravikDuration.cpp
    int64_t ComputeStreamDurations();
    DurationEvidence GatherDurationEvidence();
    void ScanStreamDurations();
    void SumRawPacketDurations();
    int64_t GetGIFEnd(uint32_t stream, int64_t scannedEnd, bool isSingleFrame);

    // DravikTimeline.cpp: one timeline for the cells of a VOB or VRO file.
    bool BuildVOBTimeline();
    bool ScanStreamSegments(uint32_t stream, std::vector<int64_t>& totals);

    // DravikDescriptions.cpp
    boost::intrusive_ptr<Conf::IFormatCodec> CreateFormatCodec(uint32_t index);
    boost::intrusive_ptr<Conf::IFormatCodec> DescribeVideo(const AVStream& stream) const;
    boost::intrusive_ptr<Conf::IFormatCodec> DescribeAudio(const AVStream& stream) const;
    boost::intrusive_ptr<Conf::IFormatCodec> DescribeSubtitle(const AVStream& stream) const;
    void DescribeCommon(const AVStream& stream, Conf::IFormatCodec& description);
    void SetVideoGeometry(uint32_t stream, Conf::IFormatCodecVideo& description) const;
    bool IsInterlaced(const AVStream& stream) const;
    bool HasGlobalHeader() const;
    boost::intrusive_ptr<IBlob> JoinPrivateData(const AVStream& stream) const;

    // DravikMetadata.cpp
    static Core::Property MetadataToProperty(const AVDictionary* metadata);
    static Core::Property StreamMetadataToProperty(const AVDictionary* metadata);

    // DravikPackets.cpp: the repairs, in the order in which a packet meets them.
    PacketPtr ReadExposedPacket();
    void FixAviDts(AVPacket& packet);
    void RestorePacketPTS(AVPacket& packet);
    void ShiftFirstPacketAfterSeek(const AVPacket* packet);
    void ApplyStartShift(AVPacket& packet);
    void ApplyTimeline(AVPacket& packet);
    bool IsAlwaysKeyFrame(const AVStream& stream) const;
    MediaType GetPacketMediaType(const AVStream& stream);
    void CarryPalette(AVPacket& packet);
    void CheckKeyFrame(IDataPacket& dataPacket, AVPacket& packet) const;

    // DravikSeek.cpp
    bool RewindToFirstPacket();
    int SeekToStart();
    int RewindBytes();
    int64_t ResetRepairs(uint32_t stream, int64_t time);
    void ExpectPacketsAt(uint32_t stream, int64_t time);
    bool MoveInput(uint32_t stream, int64_t time);
    bool SeekByBytePosition(uint32_t stream, int64_t time);
    bool SeekByTime(uint32_t stream);
    bool IsForwardSeek(uint32_t stream) const;
    bool PrefersByteSeek() const;
    bool IsAttachedPicture(uint32_t stream) const;
    [[noreturn]] void RaiseSeekFailure(uint32_t stream,
                                       const Message& message = "Seek error: can't seek to position provided") const;

protected:
    // The input. The custom I/O comes first, because the context reads through it until it is closed.
    boost::intrusive_ptr<IMediaSource> m_source;
    SafeIOContext m_ioContext;
    std::shared_ptr<AVFormatContextContainer> m_context;
    PacketReplay m_replay;
    SettingsParser m_settings;
    const AVInputFormat* m_inputFormat = nullptr;
    ioPath m_path; ///< empty for an input that the host reads; the UTF-8 copy of a UTF-16 text
    bool m_removeTempFile = false;

    // The kind of container.
    std::string m_formatName;
    SWFKind m_formatSWF = NOT_SWF;
    bool m_imageSource = false;
    bool m_formatISOBMFF = false;
    bool m_formatVOB = false;
    bool m_formatVRO = false;
    bool m_formatPIX = false;
    bool m_formatMPEGTS = false;
    bool m_formatDAV = false;
    bool m_formatASF = false;
    bool m_formatRawVideo = false;

    // What the analysis found out about the streams.
    uint32_t m_streamCount = 0;
    std::optional<int32_t> m_mainStreamIndex;
    bool m_hasInvalidStreamIds = false;
    std::vector<bool> m_defaultStreams;
    StreamMap<std::shared_ptr<CodecParsers::H26xParser>> m_bitstreamParsers;
    StreamMap<ParsedSPS> m_parsedSPS;
    StreamMap<boost::intrusive_ptr<IBlob>> m_codecPrivateData; ///< an entry, even a null one, means "done"
    StreamMap<CodecParsers::AudioSpecificConfig> m_aacConfigs; ///< valid ones; channelConfiguration is a count here
    StreamMap<Conf::ColorSpace> m_colorSpaces;
    StreamMap<AVPixelFormat> m_pixelFormats;
    StreamMap<int64_t> m_streamBitrates; ///< only those that RecoverBitrates made up
    std::vector<boost::intrusive_ptr<Conf::IFormatCodec>> m_formatCodecs;

    // Durations, in microseconds.
    StreamMap<int64_t> m_streamDurations;
    int64_t m_minStreamDuration = UNKNOWN_DURATION;
    int64_t m_maxStreamDuration = UNKNOWN_DURATION;

    // How timestamps are to be repaired.
    StreamTable<int64_t> m_timestampShift{}; ///< subtracted from pts and dts
    std::vector<int64_t> m_dtsShift;         ///< subtracted from the dts besides
    Timeline m_segments;
    int32_t m_timelineStream = -1; ///< lends its segments to the streams that have none

    // Where reading stands.
    StreamTable<int64_t> m_nextPts{}; ///< for the next packet that has no time at all
    int64_t m_firstPacketPos = -1;
    std::vector<bool> m_firstPacketSeen;
    StreamMap<LastTimestamp> m_lastTimestamps;
    std::map<int, int> m_currentSegment;
    bool m_aviDtsFix = false;
    uint64_t m_aviDtsFixCount = 0;
    std::vector<std::vector<uint8_t>> m_palettes;
    StreamTable<const AVCodecDescriptor*> m_codecDescriptors{};
};

} // namespace Ostrel::Proc
