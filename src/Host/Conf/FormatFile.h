#pragma once

#include "Host/Conf/Format.h"

#include <string>

namespace Ostrel::Conf {

/// The description of an input as a whole.
class IFormatFile final : public IFormat
{
public:
    // Results of Proc::GetContainerFormat, except FORMAT_ISOBMFF, which is that demuxer's own name.
    static inline const std::string FORMAT_AAC = "aac";
    static inline const std::string FORMAT_APNG = "apng";
    static inline const std::string FORMAT_ASF = "asf";
    static inline const std::string FORMAT_AVI = "avi";
    static inline const std::string FORMAT_CSWF = "cswf";
    static inline const std::string FORMAT_DAV = "dhav";
    static inline const std::string FORMAT_FLV = "flv";
    static inline const std::string FORMAT_ISOBMFF = "mov,mp4,m4a,3gp,3g2,mj2";
    static inline const std::string FORMAT_MATROSKA = "matroska";
    static inline const std::string FORMAT_MP4 = "mp4";
    static inline const std::string FORMAT_MPEG = "mpeg";
    static inline const std::string FORMAT_MPEGTS = "mpegts";
    static inline const std::string FORMAT_MXF = "mxf";
    static inline const std::string FORMAT_PIX = "pix";
    static inline const std::string FORMAT_SWF = "swf";
    static inline const std::string FORMAT_WAV = "wav";
    static inline const std::string FORMAT_WEBM = "webm";

    static inline const std::string ENCRYPTION_APPLE_DRM = "apple-drm";
    static inline const std::string ENCRYPTION_DVD_CSS_PROTECTION = "dvd-css";

    static inline const std::string TAG_CONTAINER = "container";
    static inline const std::string TAG_FORMAT_FILE_SIZE = "file_size";
    static inline const std::string TAG_TITLE = "title";
    static inline const std::string TAG_ARTIST = "artist";
    static inline const std::string TAG_ALBUM = "album";
    static inline const std::string TAG_ALBUM_ARTIST = "album_artist";
    static inline const std::string TAG_COMMENT = "comment";
    static inline const std::string TAG_COMPOSER = "composer";
    static inline const std::string TAG_COPYRIGHT = "copyright";
    static inline const std::string TAG_CREATION_TIME = "creation_time";
    static inline const std::string TAG_DATE = "date";
    static inline const std::string TAG_DISC = "disc";
    static inline const std::string TAG_ENCODER = "encoder";
    static inline const std::string TAG_ENCODED_BY = "encoded_by";
    static inline const std::string TAG_ENCRYPTION = "encryption";
    static inline const std::string TAG_GENRE = "genre";
    static inline const std::string TAG_PERFORMER = "performer";
    static inline const std::string TAG_PUBLISHER = "publisher";
    static inline const std::string TAG_TRACK = "track";
    static inline const std::string TAG_SERVICE_NAME = "service_name";
    static inline const std::string TAG_SERVICE_PROVIDER = "service_provider";
    static inline const std::string TAG_VARIANT_BITRATE = "variant_bitrate";
    static inline const std::string TAG_FILENAME = "filename";
    static inline const std::string TAG_YEAR = "year";
    static inline const std::string TAG_FILE_EXTENSION = "file_extension";
    static inline const std::string TAG_OSTREL_METADATA = "ostrel_metadata";

    static boost::intrusive_ptr<IFormatFile> Create() { return new IFormatFile; }

    const std::string& GetParserImpl() const { return m_parserImpl; }
    void SetParserImpl(std::string value) { m_parserImpl = std::move(value); }

    const std::string& GetFormatName() const { return m_formatName; }
    void SetFormatName(std::string value) { m_formatName = std::move(value); }

    const std::string& GetFilePath() const { return m_filePath; }
    void SetFilePath(std::string value) { m_filePath = std::move(value); }

    /// In bytes; 0 when unknown.
    int64_t GetFileSize() const { return m_fileSize; }
    void SetFileSize(int64_t value) { m_fileSize = value; }

    /// All the texts below, under their TAG_ names. A text that the file lacks is empty.
    const Core::Property& GetTags() const { return m_tags; }

    const std::string& GetTitle() const { return m_tags[TAG_TITLE].GetString(); }
    const std::string& GetArtist() const { return m_tags[TAG_ARTIST].GetString(); }
    const std::string& GetAlbum() const { return m_tags[TAG_ALBUM].GetString(); }
    const std::string& GetAlbum_Artist() const { return m_tags[TAG_ALBUM_ARTIST].GetString(); }
    const std::string& GetComment() const { return m_tags[TAG_COMMENT].GetString(); }
    const std::string& GetComposer() const { return m_tags[TAG_COMPOSER].GetString(); }
    const std::string& GetCopyright() const { return m_tags[TAG_COPYRIGHT].GetString(); }
    const std::string& GetCreationTime() const { return m_tags[TAG_CREATION_TIME].GetString(); }
    const std::string& GetDate() const { return m_tags[TAG_DATE].GetString(); }
    const std::string& GetDisc() const { return m_tags[TAG_DISC].GetString(); }
    const std::string& GetEncoder() const { return m_tags[TAG_ENCODER].GetString(); }
    const std::string& GetEncoded_by() const { return m_tags[TAG_ENCODED_BY].GetString(); }
    const std::string& GetEncryption() const { return m_tags[TAG_ENCRYPTION].GetString(); }
    const std::string& GetGenre() const { return m_tags[TAG_GENRE].GetString(); }
    const std::string& GetPerformer() const { return m_tags[TAG_PERFORMER].GetString(); }
    const std::string& GetPublisher() const { return m_tags[TAG_PUBLISHER].GetString(); }
    const std::string& GetTrack() const { return m_tags[TAG_TRACK].GetString(); }
    const std::string& GetServiceName() const { return m_tags[TAG_SERVICE_NAME].GetString(); }
    const std::string& GetServiceProvider() const { return m_tags[TAG_SERVICE_PROVIDER].GetString(); }
    const std::string& GetVariantBitrate() const { return m_tags[TAG_VARIANT_BITRATE].GetString(); }
    const std::string& GetFilename() const { return m_tags[TAG_FILENAME].GetString(); }
    const std::string& GetYear() const { return m_tags[TAG_YEAR].GetString(); }
    const std::string& GetFileExtension() const { return m_tags[TAG_FILE_EXTENSION].GetString(); }
    const std::string& GetOstrelSpecificMetadata() const { return m_tags[TAG_OSTREL_METADATA].GetString(); }

    void SetTitle(std::string text) { m_tags.SetChild(TAG_TITLE, std::move(text)); }
    void SetArtist(std::string text) { m_tags.SetChild(TAG_ARTIST, std::move(text)); }
    void SetAlbum(std::string text) { m_tags.SetChild(TAG_ALBUM, std::move(text)); }
    void SetAlbum_Artist(std::string text) { m_tags.SetChild(TAG_ALBUM_ARTIST, std::move(text)); }
    void SetComment(std::string text) { m_tags.SetChild(TAG_COMMENT, std::move(text)); }
    void SetComposer(std::string text) { m_tags.SetChild(TAG_COMPOSER, std::move(text)); }
    void SetCopyright(std::string text) { m_tags.SetChild(TAG_COPYRIGHT, std::move(text)); }
    void SetCreationTime(std::string text) { m_tags.SetChild(TAG_CREATION_TIME, std::move(text)); }
    void SetDate(std::string text) { m_tags.SetChild(TAG_DATE, std::move(text)); }
    void SetDisc(std::string text) { m_tags.SetChild(TAG_DISC, std::move(text)); }
    void SetEncoder(std::string text) { m_tags.SetChild(TAG_ENCODER, std::move(text)); }
    void SetEncoded_by(std::string text) { m_tags.SetChild(TAG_ENCODED_BY, std::move(text)); }
    void SetEncryption(std::string text) { m_tags.SetChild(TAG_ENCRYPTION, std::move(text)); }
    void SetGenre(std::string text) { m_tags.SetChild(TAG_GENRE, std::move(text)); }
    void SetPerformer(std::string text) { m_tags.SetChild(TAG_PERFORMER, std::move(text)); }
    void SetPublisher(std::string text) { m_tags.SetChild(TAG_PUBLISHER, std::move(text)); }
    void SetTrack(std::string text) { m_tags.SetChild(TAG_TRACK, std::move(text)); }
    void SetServiceName(std::string text) { m_tags.SetChild(TAG_SERVICE_NAME, std::move(text)); }
    void SetServiceProvider(std::string text) { m_tags.SetChild(TAG_SERVICE_PROVIDER, std::move(text)); }
    void SetVariantBitrate(std::string text) { m_tags.SetChild(TAG_VARIANT_BITRATE, std::move(text)); }
    void SetFilename(std::string text) { m_tags.SetChild(TAG_FILENAME, std::move(text)); }
    void SetYear(std::string text) { m_tags.SetChild(TAG_YEAR, std::move(text)); }
    void SetFileExtension(std::string text) { m_tags.SetChild(TAG_FILE_EXTENSION, std::move(text)); }
    void SetOstrelSpecificMetadata(std::string text) { m_tags.SetChild(TAG_OSTREL_METADATA, std::move(text)); }

private:
    IFormatFile() = default;

    std::string m_parserImpl;
    std::string m_formatName;
    std::string m_filePath;
    int64_t m_fileSize = 0;
    Core::Property m_tags;
};

} // namespace Ostrel::Conf
