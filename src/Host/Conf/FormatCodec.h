#pragma once

#include "Host/Conf/ColorSpace.h"
#include "Host/Conf/Format.h"
#include "Host/Conf/Geometry.h"
#include "Host/Conf/SampleTypes.h"
#include "Host/Core/Blob.h"

#include <boost/rational.hpp>

#include <optional>
#include <string>

namespace Ostrel::Conf {

using Rational = boost::rational<int64_t>;

/// The description of one stream. GetType tells which of the classes below it is.
class IFormatCodec : public IFormat
{
public:
    enum class Type
    {
        Undefined = 0,
        Video = 1,
        Audio = 2,
        Subtitle = 3,
    };

    static inline const std::string TAG_CODEC_ID = "codec_id";
    static inline const std::string TAG_FOURCC = "fourcc";
    static inline const std::string TAG_BITRATE_MODE = "bitrate_mode";
    static inline const std::string TAG_BITRATE_MODE_CBR = "cbr";
    static inline const std::string TAG_BITRATE = "bitrate";
    static inline const std::string TAG_LOSSLESS = "lossless";
    static inline const std::string TAG_LANGUAGE = "language";
    static inline const std::string TAG_THREAD_NUMBER = "threads";
    static inline const std::string TAG_CODEC_OPTIONS_ENCODE = "encode_options";
    static inline const std::string TAG_PRESET = "preset";
    static inline const std::string TAG_PROFILE = "profile";
    static inline const std::string TAG_QUALITY = "quality";
    static inline const std::string TAG_GLOBAL_HEADER = "global_header";
    static inline const std::string TAG_MAIN_STREAM = "main_stream";
    static inline const std::string TAG_STREAM_METADATA = "stream_metadata";

    /// For a stream that can't be described.
    static boost::intrusive_ptr<IFormatCodec> CreateUndefined() { return new IFormatCodec(Type::Undefined); }

    Type GetType() const { return m_type; }

    /// FFmpeg's name of the codec; empty in an undefined description.
    const std::string& GetCodecID() const { return m_codecID; }
    void SetCodecID(std::string value) { m_codecID = std::move(value); }

    /// The four-character code, first character in the lowest byte.
    uint32_t GetCodecTag() const { return m_codecTag; }
    void SetCodecTag(uint32_t value) { m_codecTag = value; }

    /// In bits per second.
    int64_t GetBitrate() const { return m_bitrate; }
    void SetBitrate(int64_t value) { m_bitrate = value; }

    const std::string& GetBitrateMode() const { return m_bitrateMode; }
    void SetBitrateMode(std::string value) { m_bitrateMode = std::move(value); }

    /// FFmpeg's AV_PROFILE_ number.
    const std::optional<int32_t>& GetProfile() const { return m_profile; }
    void SetProfile(int32_t value) { m_profile = value; }

    /// The packets are the file's own, not encoded again.
    bool GetLosslessFlag() const { return m_losslessFlag; }
    void SetLosslessFlag(bool value) { m_losslessFlag = value; }

    const std::string& GetLanguage() const { return m_language; }
    void SetLanguage(std::string value) { m_language = std::move(value); }

    /// The container's id of the stream.
    int32_t GetStreamID() const { return m_streamID; }
    void SetStreamID(int32_t value) { m_streamID = value; }

    /// Seconds per tick; 0 when not set.
    const Rational& GetStreamTimebase() const { return m_streamTimebase; }
    void SetStreamTimebase(const Rational& value) { m_streamTimebase = value; }

    /// In microseconds.
    int64_t GetOriginalDuration() const { return m_originalDuration; }
    void SetOriginalDuration(int64_t value) { m_originalDuration = value; }

    const std::string& GetContainerName() const { return m_containerName; }
    void SetContainerName(std::string value) { m_containerName = std::move(value); }

    /// The container keeps codec headers apart from the packets.
    bool GetGlobalHeaderFlag() const { return m_globalHeaderFlag; }
    void SetGlobalHeaderFlag(bool value) { m_globalHeaderFlag = value; }

    bool GetDefaultStreamFlag() const { return m_defaultStreamFlag; }
    void SetDefaultStreamFlag(bool value) { m_defaultStreamFlag = value; }

    /// The codec configuration; null when there is none.
    const boost::intrusive_ptr<IBlob>& GetPrivateData() const { return m_privateData; }
    void SetPrivateData(boost::intrusive_ptr<IBlob> value) { m_privateData = std::move(value); }

    const Core::Property& GetProperties() const { return m_properties; }
    void SetProperties(Core::Property value) { m_properties = std::move(value); }

    /// Makes the property a child of GetProperties, under its own name.
    void AddProperty(const Core::Property& property) { m_properties.SetChild(property.GetName(), property); }

    /// The stream is the best of its type.
    bool GetMainStreamFlag() const { return m_mainStreamFlag.value_or(false); }
    void SetMainStreamFlag(bool value) { m_mainStreamFlag = value; }
    bool ExistsMainStreamFlag() const { return m_mainStreamFlag.has_value(); }

protected:
    explicit IFormatCodec(Type type) : m_type(type) {}

private:
    Type m_type;
    std::string m_codecID;
    uint32_t m_codecTag = 0;
    int64_t m_bitrate = 0;
    std::string m_bitrateMode;
    std::optional<int32_t> m_profile;
    bool m_losslessFlag = false;
    std::string m_language;
    int32_t m_streamID = 0;
    Rational m_streamTimebase;
    int64_t m_originalDuration = 0;
    std::string m_containerName;
    bool m_globalHeaderFlag = false;
    bool m_defaultStreamFlag = false;
    boost::intrusive_ptr<IBlob> m_privateData;
    Core::Property m_properties;
    std::optional<bool> m_mainStreamFlag;
};

class IFormatCodecVideo final : public IFormatCodec
{
public:
    static inline const std::string TAG_X264_PROFILE_BASELINE = "baseline";
    static inline const std::string TAG_X264_PROFILE_MAIN = "main";
    static inline const std::string TAG_X264_PROFILE_EXTENDED = "extended";
    static inline const std::string TAG_X264_PROFILE_HIGH = "high";
    static inline const std::string TAG_X264_PROFILE_HIGH10 = "high10";
    static inline const std::string TAG_X264_PROFILE_HIGH422 = "high422";
    static inline const std::string TAG_X264_PROFILE_HIGH444 = "high444";
    static inline const std::string TAG_X264_PRESET_FAST = "x264-fast";
    static inline const std::string TAG_X264_TUNE = "tune";
    static inline const std::string TAG_X264_TUNE_FILM = "film";
    static inline const std::string TAG_X265_PRESET_FAST = "x265-fast";

    static boost::intrusive_ptr<IFormatCodecVideo> Create() { return new IFormatCodecVideo; }

    const FrameInfo& GetFrameInfo() const { return m_frameInfo; }
    void InitByPixelAspect(uint32_t width, uint32_t height, uint32_t aspectNum, uint32_t aspectDen)
    {
        m_frameInfo = {width, height, aspectNum, aspectDen};
    }

    /// Frames per second, in lowest terms. `den` must not be 0.
    const Rational& GetFrameRate() const { return m_frameRate; }
    void SetFrameRate(int64_t num, int64_t den) { m_frameRate.assign(num, den); }

    PixFmt GetPixelFormat() const { return m_pixelFormat; }
    void SetPixelFormat(PixFmt value) { m_pixelFormat = value; }

    bool GetAlphaFlag() const { return m_alphaFlag; }
    void SetAlphaFlag(bool value) { m_alphaFlag = value; }

    /// Bits per component; 0 when unknown.
    uint32_t GetColorDepth() const { return m_colorDepth; }
    void SetColorDepth(uint32_t value) { m_colorDepth = value; }

    uint32_t GetBitsPerPixel() const { return m_bitsPerPixel; }
    void SetBitsPerPixel(uint32_t value) { m_bitsPerPixel = value; }

    PixelColorRange GetColorRange() const { return m_colorRange; }
    void SetColorRange(PixelColorRange value) { m_colorRange = value; }

    const ColorSpace& GetColorSpace() const { return m_colorSpace; }
    void SetColorSpace(const ColorSpace& value) { m_colorSpace = value; }

    bool GetInterlaceFlag() const { return m_interlaceFlag; }
    void SetInterlaceFlag(bool value) { m_interlaceFlag = value; }

    /// The input is a single image.
    bool GetImageFlag() const { return m_imageFlag; }
    void SetImageFlag(bool value) { m_imageFlag = value; }

    /// The stream is a picture attached to the file.
    bool GetCoverFlag() const { return m_coverFlag; }
    void SetCoverFlag(bool value) { m_coverFlag = value; }

    const std::optional<DisplayMatrix>& GetDisplayMatrix() const { return m_displayMatrix; }
    void SetDisplayMatrix(const DisplayMatrix& value) { m_displayMatrix = value; }

    const std::optional<FrameCropping>& GetFrameCropping() const { return m_frameCropping; }
    void SetFrameCropping(const FrameCropping& value) { m_frameCropping = value; }

    const std::optional<SphericalInfo>& GetSphericalInfo() const { return m_sphericalInfo; }
    void SetSphericalInfo(const SphericalInfo& value) { m_sphericalInfo = value; }

private:
    IFormatCodecVideo() : IFormatCodec(Type::Video) {}

    FrameInfo m_frameInfo;
    Rational m_frameRate;
    PixFmt m_pixelFormat = PixFmt::None;
    bool m_alphaFlag = false;
    uint32_t m_colorDepth = 0;
    uint32_t m_bitsPerPixel = 0;
    PixelColorRange m_colorRange = PixelColorRange::Unspecified;
    ColorSpace m_colorSpace;
    bool m_interlaceFlag = false;
    bool m_imageFlag = false;
    bool m_coverFlag = false;
    std::optional<DisplayMatrix> m_displayMatrix;
    std::optional<FrameCropping> m_frameCropping;
    std::optional<SphericalInfo> m_sphericalInfo;
};

class IFormatCodecAudio final : public IFormatCodec
{
public:
    static inline const std::string TAG_AAC_PROFILE_MAIN = "aac_main";
    static inline const std::string TAG_AAC_PROFILE_LOW = "aac_low";
    static inline const std::string TAG_AAC_PROFILE_SSR = "aac_ssr";
    static inline const std::string TAG_AAC_PROFILE_LTP = "aac_ltp";
    static inline const std::string TAG_AAC_PROFILE_HE = "aac_he";
    static inline const std::string TAG_AAC_PROFILE_HE_V2 = "aac_he_v2";
    static inline const std::string TAG_AAC_PROFILE_LD = "aac_ld";
    static inline const std::string TAG_AAC_PROFILE_ELD = "aac_eld";

    static boost::intrusive_ptr<IFormatCodecAudio> Create() { return new IFormatCodecAudio; }

    /// The number of channels in the layout.
    uint32_t GetChannels() const;

    uint32_t GetSampleRate() const { return m_sampleRate; }
    void SetSampleRate(uint32_t value) { m_sampleRate = value; }

    SampleFormat GetSampleFormat() const { return m_sampleFormat; }
    void SetSampleFormat(SampleFormat value) { m_sampleFormat = value; }

    ChannelLayout GetChannelLayout() const { return m_channelLayout; }
    void SetChannelLayout(ChannelLayout value) { m_channelLayout = value; }

    /// As coded; 0 when the codec has no such figure.
    uint32_t GetBitsPerSample() const { return m_bitsPerSample; }
    void SetBitsPerSample(uint32_t value) { m_bitsPerSample = value; }

    /// Samples per packet; 0 when it varies or is unknown.
    uint32_t GetFrameSize() const { return m_frameSize; }
    void SetFrameSize(uint32_t value) { m_frameSize = value; }

    uint32_t GetBlockAlignment() const { return m_blockAlignment; }
    void SetBlockAlignment(uint32_t value) { m_blockAlignment = value; }

    /// Samples to skip at the start of the stream.
    int64_t GetInitialPadding() const { return m_initialPadding; }
    void SetInitialPadding(int64_t value) { m_initialPadding = value; }

private:
    IFormatCodecAudio() : IFormatCodec(Type::Audio) {}

    uint32_t m_sampleRate = 0;
    SampleFormat m_sampleFormat = SampleFormat::None;
    ChannelLayout m_channelLayout = ChannelLayout::Unknown;
    uint32_t m_bitsPerSample = 0;
    uint32_t m_frameSize = 0;
    uint32_t m_blockAlignment = 0;
    int64_t m_initialPadding = 0;
};

class IFormatCodecSubtitle final : public IFormatCodec
{
public:
    static inline const std::string TAG_CHARSET_ENCODING = "charset_encoding";

    static boost::intrusive_ptr<IFormatCodecSubtitle> Create() { return new IFormatCodecSubtitle; }

    const std::string& GetCharsetEncoding() const { return m_charsetEncoding; }
    void SetCharsetEncoding(std::string value) { m_charsetEncoding = std::move(value); }

    /// The size of the picture that DVB subtitles are laid over; 0 for other subtitles.
    uint32_t GetDVBWidth() const { return m_dVBWidth; }
    void SetDVBWidth(uint32_t value) { m_dVBWidth = value; }

    uint32_t GetDVBHeight() const { return m_dVBHeight; }
    void SetDVBHeight(uint32_t value) { m_dVBHeight = value; }

private:
    IFormatCodecSubtitle() : IFormatCodec(Type::Subtitle) {}

    std::string m_charsetEncoding;
    uint32_t m_dVBWidth = 0;
    uint32_t m_dVBHeight = 0;
};

/// A typical bitrate for such video, in bits per second. `quality` runs from 0 to 100; -1 is the default, 50.
int64_t GetDefaultVideoBitrate(const std::string& codecID, uint32_t width, uint32_t height, double frameRate,
                               int quality);

} // namespace Ostrel::Conf
