/*
 * Describes the file as a whole and carries FFmpeg's metadata dictionaries over into the host's
 * properties. GetFormatFile() takes the container's tags by two routes: in full through
 * MetadataToProperty(), and one by one through the setters in TAG_SETTERS, with fallbacks for a
 * few that stay empty. The two dictionary converters also serve the stream descriptions, and
 * GetFileSize() also feeds the choice of duration.
 */
#include "Proc/Parsers/Dravik/Dravik.h"

#include "Host/Core/CharsetEncoding.h"
#include "Host/Core/Files.h"

#include <boost/algorithm/string/case_conv.hpp>

#include <ranges>

namespace Ostrel::Proc {
namespace {

using Conf::IFormatCodec;
using Conf::IFormatFile;
using Core::CharsetEncoding;

/// Containers spell these keys in any case; the host knows them in lower case.
const std::vector<std::string> KnownTagNames = {
    IFormatCodec::TAG_CODEC_ID,
    IFormatCodec::TAG_FOURCC,
    IFormatCodec::TAG_BITRATE_MODE,
    IFormatCodec::TAG_BITRATE,
    IFormatCodec::TAG_LOSSLESS,
    IFormatCodec::TAG_LANGUAGE,
    IFormatCodec::TAG_THREAD_NUMBER,
    IFormatCodec::TAG_CODEC_OPTIONS_ENCODE,
    IFormatCodec::TAG_PRESET,
    IFormatCodec::TAG_PROFILE,
    IFormatCodec::TAG_QUALITY,
    IFormatCodec::TAG_GLOBAL_HEADER,
    IFormatCodec::TAG_MAIN_STREAM,
    IFormatFile::TAG_CONTAINER,
    IFormatFile::TAG_FORMAT_FILE_SIZE,
    IFormatFile::TAG_ALBUM,
    IFormatFile::TAG_ALBUM_ARTIST,
    IFormatFile::TAG_ARTIST,
    IFormatFile::TAG_COMMENT,
    IFormatFile::TAG_COMPOSER,
    IFormatFile::TAG_COPYRIGHT,
    IFormatFile::TAG_CREATION_TIME,
    IFormatFile::TAG_DATE,
    IFormatFile::TAG_DISC,
    IFormatFile::TAG_ENCODER,
    IFormatFile::TAG_ENCODED_BY,
    IFormatFile::TAG_ENCRYPTION,
    IFormatFile::TAG_FILENAME,
    IFormatFile::TAG_GENRE,
    IFormatFile::TAG_PERFORMER,
    IFormatFile::TAG_PUBLISHER,
    IFormatFile::TAG_SERVICE_NAME,
    IFormatFile::TAG_SERVICE_PROVIDER,
    IFormatFile::TAG_TITLE,
    IFormatFile::TAG_TRACK,
    IFormatFile::TAG_YEAR,
    IFormatFile::TAG_VARIANT_BITRATE,
};

// Pairs a metadata key with the IFormatFile setter that receives its value, so supporting another
// tag takes one more row in TAG_SETTERS.
struct TagSetter
{
    const char* key;
    void (IFormatFile::*set)(std::string);
};

constexpr TagSetter TAG_SETTERS[] = {
    {"title", &IFormatFile::SetTitle},
    {"artist", &IFormatFile::SetArtist},
    {"album", &IFormatFile::SetAlbum},
    {"album_artist", &IFormatFile::SetAlbum_Artist},
    {"comment", &IFormatFile::SetComment},
    {"composer", &IFormatFile::SetComposer},
    {"copyright", &IFormatFile::SetCopyright},
    {"creation_time", &IFormatFile::SetCreationTime},
    {"date", &IFormatFile::SetDate},
    {"disc", &IFormatFile::SetDisc},
    {"encoder", &IFormatFile::SetEncoder},
    {"encoded_by", &IFormatFile::SetEncoded_by},
    {"encryption", &IFormatFile::SetEncryption},
    {"genre", &IFormatFile::SetGenre},
    {"performer", &IFormatFile::SetPerformer},
    {"publisher", &IFormatFile::SetPublisher},
    {"track", &IFormatFile::SetTrack},
    {"service_name", &IFormatFile::SetServiceName},
    {"service_provider", &IFormatFile::SetServiceProvider},
    {"variant_bitrate", &IFormatFile::SetVariantBitrate},
    {"filename", &IFormatFile::SetFilename},
    {"fileExtension", &IFormatFile::SetFileExtension},
    {"ostrelMetadata", &IFormatFile::SetOstrelSpecificMetadata},
    {"year", &IFormatFile::SetYear},
};

/// Protected MP4 tracks have the sample entries "drms" and "drmi".
bool HasDRMTag(const AVStream* stream)
{
    // MKTAG puts the first character in the lowest byte, so "drms" is 0x736D7264 and its low three
    // bytes equal DRM. The mask thus finds "drm" at the start with any fourth character, and the
    // shift finds it at the end.
    constexpr uint32_t DRM = MKTAG('d', 'r', 'm', 0);
    const uint32_t tag = stream->codecpar->codec_tag;
    return (tag & 0xFF'FFFF) == DRM || tag >> 8 == DRM;
}

} // namespace

boost::intrusive_ptr<IFormatFile> Dravik::GetFormatFile()
{
    if (!Context())
        return nullptr;

    const AVDictionary* metadata = Context()->metadata;
    auto file = IFormatFile::Create();
    file->SetParserImpl(ImplNames::FFMPEG);
    file->SetFormatName(m_formatName);
    file->SetFilePath(m_path.utf8string());
    file->SetFileSize(GetFileSize());
    file->SetMetadata(MetadataToProperty(metadata));
    // Each setter is called, whether or not its key is present. The fallbacks must therefore come
    // after this loop, or it would overwrite them.
    for (const auto& [key, set] : TAG_SETTERS)
        std::invoke(set, *file, GetMetadata(metadata, key));

    if (file->GetCreationTime().empty())
        file->SetCreationTime(Core::GetFileCreationDateString(m_path));
    // "tyer" is the ID3 frame for the year, for files that carry it under that name.
    if (file->GetYear().empty())
        file->SetYear(GetMetadata(metadata, "tyer"));
    // Comes after the setters, so a DRM track overrides what the "encryption" tag said.
    if (std::ranges::any_of(ExposedStreams(), HasDRMTag))
        file->SetEncryption(IFormatFile::ENCRYPTION_APPLE_DRM);
    return file;
}

// Tries the I/O context's size, then its read position, then the image file on disk; 0 means
// unknown. For an input without a size the result grows as more is read, so two calls can differ.
int64_t Dravik::GetFileSize()
{
    const AVFormatContext* context = Context();
    if (!context)
        return 0;

    // Of a stream without a size, at least as much exists as has been read.
    int64_t size = avio_size(context->pb);
    if (size < 0)
        size = avio_tell(context->pb);
    if (size > 0)
        return size;

    // The image demuxer opens its file by itself.
    const ioPath url = context->url;
    return m_imageSource && !url.empty() ? url.file_size() : 0;
}

// Prefers the path of the source object when there is one; with nothing open the property is
// empty.
Core::Property Dravik::GetSourceProperty()
{
    if (!Context())
        return {};
    return Core::Property("Source", (m_source ? m_source->GetPath() : m_path).utf8string());
}

// Known keys are folded to lower case, so "TITLE" is stored as "title", while an unknown "MyTag"
// keeps its spelling. A null dictionary gives an empty property.
Core::Property Dravik::MetadataToProperty(const AVDictionary* metadata)
{
    Core::Property property;
    // av_dict_iterate() starts from null and returns null after the last entry.
    for (const AVDictionaryEntry* entry = nullptr; (entry = av_dict_iterate(metadata, entry));)
    {
        const std::string key = entry->key;
        const std::string lowerCase = boost::to_lower_copy(key);
        const std::string& name = std::ranges::count(KnownTagNames, lowerCase) > 0 ? lowerCase : key;
        // A timecode is kept out of the general metadata.
        if (name != "timecode")
            property.SetChild(name, CharsetEncoding::GetReadeableString(entry->value));
    }
    return property;
}

/// Keys and values stay escaped as FFmpeg writes them: "a/b" arrives as "a\/b".
Core::Property Dravik::StreamMetadataToProperty(const AVDictionary* metadata)
{
    constexpr char KEY_END = '/';
    constexpr char ENTRY_END = '\t';

    char* buffer = nullptr;
    av_dict_get_string(metadata, &buffer, KEY_END, ENTRY_END);
    // FFmpeg allocates the buffer and leaves it to the caller. The owner frees it even if an
    // exception leaves the loop.
    const std::unique_ptr<char, decltype(&av_free)> owner(buffer, av_free);

    Core::Property property(IFormatCodec::TAG_STREAM_METADATA);
    // A string_view can't be made from a null pointer, so a missing buffer is read as an empty
    // string.
    for (const auto piece : std::views::split(std::string_view(buffer ? buffer : ""), ENTRY_END))
    {
        const std::string entry(piece.begin(), piece.end());
        // Splits at the first separator: "title/Main" gives the key "title" and the value "Main".
        // Pieces without a separator are dropped, such as the empty one that an empty dictionary
        // leaves.
        if (const size_t keyEnd = entry.find(KEY_END); keyEnd != std::string::npos)
            property.SetChild(entry.substr(0, keyEnd), CharsetEncoding::GetReadeableString(entry.substr(keyEnd + 1)));
    }
    return property;
}

} // namespace Ostrel::Proc
