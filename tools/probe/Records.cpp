/*
 * Turns what a parser, its format descriptions and its packets report into ordered JSON, whose
 * keys keep the order of assignment. InputRecord walks the streams and calls StreamRecord, which
 * adds the part for the codec's own type and then the part common to all defined codecs. Absent
 * times, optionals and names are stored as null under their key, so a reader tests the value and
 * not whether the key is there.
 */
#include "Records.h"

#include "Host/FFmpeg/CodecUtils.h"
#include "Host/Proc/Errors.h"

#include <fmt/format.h>

extern "C" {
#include <libavutil/crc.h>
}

namespace Ostrel::Probe {
namespace {

using namespace Conf;

// Divides 16.16 fixed-point angles: 5898240 / 65536 gives 90.0. Being a double, it keeps the
// fraction that an integer division would drop.
constexpr double FIXED_POINT_ONE = 1 << 16;

/// The value behind a pointer or an optional, else null.
template <class Holder, class Convert = std::identity>
Json OrNull(const Holder& holder, Convert convert = {})
{
    // The holder is tested before it is dereferenced, so convert runs only on a real value.
    // Wrapping the result in Json gives both branches the same type.
    return holder ? Json(convert(*holder)) : Json();
}

// FFmpeg's name lookups return null for values they don't know, and a JSON string can't be built
// from a null pointer.
Json Name(const char* name)
{
    return name ? Json(name) : Json();
}

Json Time(int64_t microseconds)
{
    // AV_NOPTS_VALUE is the lowest int64_t, so written as a number it would look like a real,
    // hugely negative time. A time of 0 is valid and stays 0.
    return microseconds == AV_NOPTS_VALUE ? Json() : Json(microseconds);
}

// The text keeps the exact ratio: 30000/1001 would be rounded as a floating-point number.
std::string Fraction(int64_t num, int64_t den)
{
    return fmt::format("{}/{}", num, den);
}

std::string Fraction(const Rational& value)
{
    return Fraction(value.numerator(), value.denominator());
}

const char* TypeName(MediaType type)
{
    switch (type)
    {
    case MediaType::Video:
        return "video";
    case MediaType::Audio:
        return "audio";
    case MediaType::BitmapSubtitle:
        return "bitmap-subtitle";
    case MediaType::TextSubtitle:
        return "text-subtitle";
    // Media types without a case above share this name, so the record doesn't tell them apart.
    default:
        return "none";
    }
}

// Recurses down to the properties without children, which become strings. A property that has
// children is written as an object and its own string is not included. Siblings of the same name
// share one key, so the last one stands. Without children the result is an empty object, not null.
Json Children(const Core::Property& property)
{
    Json children = Json::object();
    for (const Core::Property& child : property.GetChildren())
        children[child.GetName()] = child.GetChildren().empty() ? Json(child.GetString()) : Children(child);
    return children;
}

std::string HexDigits(const IBlob& blob)
{
    // Two digits per byte keep the leading zeros, so the bytes 1 and 171 give "01ab".
    return fmt::format("{:02x}", fmt::join(blob.GetBytes(), ""));
}

std::string LayoutName(ChannelLayout layout)
{
    const AVChannelLayout speakers = Proc::AVChannelLayoutFromOstrel(layout);
    char name[64] = {};
    // The size passed includes the terminator, so a longer description is cut to 63 characters.
    av_channel_layout_describe(&speakers, name, sizeof name);
    return name;
}

Json ColorSpaceRecord(const ColorSpace& color)
{
    return {{"primaries", color.primaries}, {"transfer", color.transfer}, {"matrix", color.matrix}};
}

Json CroppingRecord(const FrameCropping& cropping)
{
    return {{"top", cropping.top}, {"bottom", cropping.bottom}, {"left", cropping.left}, {"right", cropping.right}};
}

Json SphericalRecord(const SphericalInfo& view)
{
    return {{"yaw", view.yaw / FIXED_POINT_ONE},
            {"pitch", view.pitch / FIXED_POINT_ONE},
            {"roll", view.roll / FIXED_POINT_ONE}};
}

void AddVideo(Json& record, const IFormatCodecVideo& video)
{
    const FrameInfo& frame = video.GetFrameInfo();
    record["width"] = frame.width;
    record["height"] = frame.height;
    record["pixelAspect"] = Fraction(frame.pixelAspectNum, frame.pixelAspectDen);
    record["pixelFormat"] = Name(av_get_pix_fmt_name(static_cast<AVPixelFormat>(video.GetPixelFormat())));
    record["frameRate"] = Fraction(video.GetFrameRate());
    record["interlaced"] = video.GetInterlaceFlag();
    record["alpha"] = video.GetAlphaFlag();
    record["colorDepth"] = video.GetColorDepth();
    record["bitsPerPixel"] = video.GetBitsPerPixel();
    record["colorRange"] = Name(av_color_range_name(static_cast<AVColorRange>(video.GetColorRange())));
    record["colorSpace"] = ColorSpaceRecord(video.GetColorSpace());
    record["image"] = video.GetImageFlag();
    record["cover"] = video.GetCoverFlag();
    // The matrix values are written as stored, without scaling. AddOrientation in Text.cpp needs
    // only their signs and ratios.
    record["displayMatrix"] = OrNull(video.GetDisplayMatrix(), std::mem_fn(&DisplayMatrix::GetValues));
    record["cropping"] = OrNull(video.GetFrameCropping(), CroppingRecord);
    record["spherical"] = OrNull(video.GetSphericalInfo(), SphericalRecord);
}

void AddAudio(Json& record, const IFormatCodecAudio& audio)
{
    record["channels"] = audio.GetChannels();
    record["channelLayout"] = LayoutName(audio.GetChannelLayout());
    record["sampleRate"] = audio.GetSampleRate();
    record["sampleFormat"] = Name(av_get_sample_fmt_name(static_cast<AVSampleFormat>(audio.GetSampleFormat())));
    record["bitsPerSample"] = audio.GetBitsPerSample();
    record["frameSize"] = audio.GetFrameSize();
    record["blockAlignment"] = audio.GetBlockAlignment();
    record["initialPadding"] = audio.GetInitialPadding();
}

void AddSubtitle(Json& record, const IFormatCodecSubtitle& subtitle)
{
    record["charset"] = subtitle.GetCharsetEncoding();
    record["dvbWidth"] = subtitle.GetDVBWidth();
    record["dvbHeight"] = subtitle.GetDVBHeight();
}

// Called after the part for the codec's type, so these keys follow the specific ones in the
// output.
void AddCommon(Json& record, const IFormatCodec& codec)
{
    char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
    record["language"] = codec.GetLanguage();
    record["duration"] = Time(codec.GetOriginalDuration());
    record["timeBase"] = Fraction(codec.GetStreamTimebase());
    record["bitrate"] = codec.GetBitrate();
    record["bitrateMode"] = codec.GetBitrateMode();
    record["profile"] = OrNull(codec.GetProfile());
    // The call fills the local buffer and returns a pointer to it. The record copies the text, so
    // nothing refers to the buffer after the return.
    record["codecTag"] = av_fourcc_make_string(tag, codec.GetCodecTag());
    record["id"] = codec.GetStreamID();
    record["main"] = codec.GetMainStreamFlag();
    record["default"] = codec.GetDefaultStreamFlag();
    record["lossless"] = codec.GetLosslessFlag();
    record["container"] = codec.GetContainerName();
    record["globalHeader"] = codec.GetGlobalHeaderFlag();
    record["privateData"] = OrNull(codec.GetPrivateData(), HexDigits);
    record["metadata"] = Children(codec.GetMetadata());
    record["properties"] = Children(codec.GetProperties());
}

uint32_t Crc32(std::span<const uint8_t> bytes)
{
    // av_crc neither presets nor inverts the checksum, so the all-ones start and the final
    // complement are done here. Together they give the common CRC-32, in which the text
    // "123456789" yields cbf43926. No bytes yield 0 by the same arithmetic, and the early result
    // avoids handing over a pointer that may be null.
    return bytes.empty() ? 0 : ~av_crc(av_crc_get_table(AV_CRC_32_IEEE_LE), UINT32_MAX, bytes.data(), bytes.size());
}

} // namespace

Json FileRecord(const IFormatFile& file)
{
    Json record;
    record["path"] = file.GetFilePath();
    record["format"] = file.GetFormatName();
    record["parser"] = file.GetParserImpl();
    record["fileSize"] = file.GetFileSize();
    record["encryption"] = file.GetEncryption();
    record["tags"] = Children(file.GetTags());
    record["metadata"] = Children(file.GetMetadata());
    return record;
}

Json StreamRecord(uint32_t index, MediaType type, const IFormatCodec& codec)
{
    Json record = {{"index", index}, {"type", TypeName(type)}, {"codec", codec.GetCodecID()}};
    // The codec's own type selects the cast, so it must match the object's real class. The media
    // type passed in is only written out.
    switch (codec.GetType())
    {
    case IFormatCodec::Type::Undefined:
        // Such a record ends here with index, type and a null codec. Readers must test the codec
        // before they use other keys, as StreamRow does.
        record["codec"] = nullptr;
        return record;
    case IFormatCodec::Type::Video:
        AddVideo(record, static_cast<const IFormatCodecVideo&>(codec));
        break;
    case IFormatCodec::Type::Audio:
        AddAudio(record, static_cast<const IFormatCodecAudio&>(codec));
        break;
    case IFormatCodec::Type::Subtitle:
        AddSubtitle(record, static_cast<const IFormatCodecSubtitle&>(codec));
        break;
    }
    AddCommon(record, codec);
    return record;
}

Json InputRecord(Proc::IParser& parser)
{
    Json streams = Json::array();
    for (uint32_t index = 0; index < parser.GetStreamCount(); ++index)
    {
        streams.push_back(StreamRecord(index, parser.GetStreamMediaType(index), *parser.GetFormatCodec(index)));
        // Added to the element already stored in the array, so that a stream with an undefined
        // codec gets it too. It comes from the parser, while "duration" comes from the codec
        // description.
        streams.back()["streamDuration"] = Time(parser.GetStreamDuration(index));
    }

    Json record = {{"source", parser.GetSourceProperty().GetString()}, {"duration", Time(parser.GetDuration())}};
    // Merges the file's keys in after source and duration. An equal key would be overwritten, so
    // new keys in FileRecord must not reuse those two names.
    record.update(FileRecord(*parser.GetFormatFile()));
    record["mainStream"] = parser.GetMainStreamIndex();
    // The streams are collected first but assigned last, which puts the long list at the end of
    // the output.
    record["streams"] = std::move(streams);
    return record;
}

Json PacketRecord(Proc::IDataPacket& packet)
{
    const auto payload = packet.GetPayload();
    Json record;
    record["stream"] = packet.GetStreamIndex();
    record["type"] = TypeName(packet.GetMediaType());
    record["pts"] = Time(packet.GetPts());
    record["dts"] = Time(packet.GetDts());
    record["duration"] = Time(packet.GetDuration());
    record["key"] = packet.IsKeyFrame();
    record["randomAccess"] = packet.GetRandomAccess();
    record["size"] = payload->GetSize();
    // Padded to eight digits, so a checksum of 31 is written as "0000001f".
    record["crc32"] = fmt::format("{:08x}", Crc32(payload->GetBytes()));
    return record;
}

// get_error_info returns a null pointer when the exception doesn't carry the item, and OrNull
// turns that into null. Exceptions from outside Boost can therefore be passed as well.
Json FailureRecord(const std::exception& failure)
{
    return {{"error", GetDescription(failure)},
            {"code", OrNull(boost::get_error_info<Proc::TagTranscodingErrorCode>(failure))},
            {"file", OrNull(boost::get_error_info<TagFilename>(failure))}};
}

std::string Serialise(const Json& record, int indent)
{
    // By default dump raises on a string that isn't valid UTF-8. Replacing the bad bytes keeps one
    // such string from losing the whole record.
    return record.dump(indent, ' ', /*ensure_ascii*/ false, Json::error_handler_t::replace);
}

} // namespace Ostrel::Probe
