/*
 * Checks what an opened parser reports about a file and its streams: tags, ids, colour,
 * orientation, private data, bitrates, subtitle character sets and durations. Tests open a clip
 * with Open(), take a stream's codec object through Video(), Audio(), Subtitle() or
 * GetFormatCodec(), and compare its getters with fixed values. Where a ready clip won't do, a test
 * writes its input into a TempFolder first: a muxed Matroska file, an edited script or a renamed
 * copy. Tests that depend on configuration pass a SettingsParser to Open(), changed in the one
 * field under test.
 */
#include "Containers.h"

extern "C" {
#include <libavutil/spherical.h>
}

namespace Ostrel::Test {
namespace {

using namespace Conf;
using Proc::SettingsParser;

// A stream without private data gives empty Bytes, so a comparison fails with a readable
// difference instead of dereferencing null.
Bytes PrivateData(const ParserPtr& parser, uint32_t stream = 0)
{
    const auto blob = parser->GetFormatCodec(stream)->GetPrivateData();
    return blob ? ToBytes(blob->GetBytes()) : Bytes();
}

TEST(FileDescription, HoldsTheContainersTags)
{
    const std::string path = Clip("clip.mp4");
    const ParserPtr parser = Open(path);
    const auto file = parser->GetFormatFile();
    EXPECT_EQ(file->GetParserImpl(), Proc::ImplNames::FFMPEG);
    EXPECT_EQ(file->GetFormatName(), "mp4");
    EXPECT_EQ(file->GetFilePath(), path);
    EXPECT_EQ(file->GetFileSize(), std::ssize(ReadFile(path)));
    EXPECT_EQ(file->GetTitle(), "Grüße");
    EXPECT_EQ(file->GetArtist(), "Nobody");
    EXPECT_EQ(file->GetCreationTime(), "2020-02-03T04:05:06.000000Z");
    EXPECT_EQ(file->GetEncryption(), "");
    EXPECT_EQ(parser->GetSourceProperty().GetName(), "Source");
    EXPECT_EQ(parser->GetSourceProperty().GetString(), path);
}

TEST(FileDescription, KnownTagsGetTheirLowerCaseNames)
{
    const auto file = Open(Clip("tags.flac"))->GetFormatFile();
    EXPECT_EQ(file->GetMetadata()["artist"].GetString(), "Nobody");
    // A tag outside the known names keeps its spelling, capitals included.
    EXPECT_EQ(file->GetMetadata()["MyTag"].GetString(), "mine");
    EXPECT_EQ(file->GetMetadata()["title"].GetString(), "Café del Mar");
    // Asking for an absent tag gives an empty property and doesn't raise.
    EXPECT_TRUE(file->GetMetadata()["timecode"].IsEmpty());
    EXPECT_EQ(file->GetYear(), "1999");
    // The date depends on the file on disk, so only the first digit of the year can be checked.
    EXPECT_THAT(file->GetCreationTime(), testing::StartsWith("2")) << "the file's own date";
}

TEST(FileDescription, ADrmTagOutsideMp4IsOnlyNoted)
{
    // This file still opens and merely reports its encryption, whereas the M4P in the DrmAudio
    // test of FailuresTest.cpp is refused by Open().
    EXPECT_EQ(Open(Clip("drm.mov"))->GetFormatFile()->GetEncryption(), IFormatFile::ENCRYPTION_APPLE_DRM);
}

TEST(StreamDescription, H264AndAacInMp4)
{
    const ParserPtr parser = Open(Clip("clip.mp4"));
    const auto video = Video(parser);
    EXPECT_EQ(video, parser->GetFormatCodec(0));
    EXPECT_EQ(video->GetProfile(), AV_PROFILE_H264_HIGH);
    // MP4 track ids start at 1, so the id of stream 0 differs from its index.
    EXPECT_EQ(video->GetStreamID(), 1);
    EXPECT_EQ(video->GetStreamTimebase(), Rational(1, 12'800));
    EXPECT_EQ(video->GetColorDepth(), 8u);
    EXPECT_EQ(video->GetOriginalDuration(), 2 * SECOND);
    // MP4 keeps the H.264 parameter sets in the sample description and not in the packets, hence
    // the global header flag.
    EXPECT_TRUE(video->GetGlobalHeaderFlag());
    EXPECT_FALSE(video->GetInterlaceFlag());
    EXPECT_FALSE(video->GetDisplayMatrix());
    const Core::Property& options = video->GetProperties()[IFormatCodec::TAG_CODEC_OPTIONS_ENCODE];
    EXPECT_EQ(options[IFormatCodec::TAG_PROFILE].GetString(), IFormatCodecVideo::TAG_X264_PROFILE_HIGH);
    EXPECT_EQ(options["tag:v"].GetString(), "828601953");

    const auto audio = Audio(parser, 1);
    EXPECT_EQ(audio->GetLanguage(), "deu");
    EXPECT_EQ(audio->GetFrameSize(), 1024u);
    EXPECT_EQ(audio->GetProperties()[IFormatCodec::TAG_CODEC_OPTIONS_ENCODE][IFormatCodec::TAG_PROFILE].GetString(),
              IFormatCodecAudio::TAG_AAC_PROFILE_LOW);
    EXPECT_EQ(PrivateData(parser, 1), Hex("11 88 56 e5 00")) << "LC, 48 kHz, mono, no SBR";

    // While the parser is open, an index past the last stream gives a codec object of type
    // Undefined and not null. After Close() even index 0 gives null, as the Close test in
    // FailuresTest.cpp shows.
    EXPECT_EQ(parser->GetFormatCodec(5)->GetType(), IFormatCodec::Type::Undefined);
    EXPECT_EQ(parser->GetStreamMediaType(5), MediaType::None);
}

TEST(StreamDescription, MainAndDefaultStreams)
{
    const ParserPtr parser = Open(Clip("tracks.mkv"));
    std::vector<bool> defaults;
    for (uint32_t stream = 0; stream < parser->GetStreamCount(); ++stream)
    {
        defaults.push_back(parser->GetFormatCodec(stream)->GetDefaultStreamFlag());
        // Stream 1 is the only one of the four that isn't marked main, and below it is also the
        // only one without the default flag.
        EXPECT_EQ(parser->GetFormatCodec(stream)->GetMainStreamFlag(), stream != 1);
        // The index is reported in place of the id, which keeps the streams distinguishable.
        EXPECT_EQ(parser->GetFormatCodec(stream)->GetStreamID(), stream) << "Matroska's ids are all 0";
    }
    EXPECT_THAT(defaults, testing::ElementsAre(true, false, true, true));

    const auto subtitle = Subtitle(parser, 3);
    EXPECT_EQ(subtitle->GetLanguage(), "rus");
    EXPECT_EQ(subtitle->GetCharsetEncoding(), "");
    EXPECT_EQ(subtitle->GetProperties()[IFormatCodec::TAG_STREAM_METADATA]["title"].GetString(), "a\\/b");

    // The main stream needn't be stream 0, so callers have to ask for its index before they seek
    // in it.
    EXPECT_EQ(Open(Clip("clip.swf"))->GetMainStreamIndex(), 1);
    EXPECT_EQ(Open(Clip("clip.mp3"))->GetMainStreamIndex(), 0);
}

TEST(StreamDescription, ColourAndShape)
{
    const auto bt709 = Video(Open(Clip("bt709.mp4")));
    EXPECT_EQ(bt709->GetColorSpace(), ColorSpace::FromCodePoints(1, 1, 1));
    EXPECT_EQ(Rational(bt709->GetFrameInfo().pixelAspectNum, bt709->GetFrameInfo().pixelAspectDen), Rational(4, 3));

    const auto hdr = Video(Open(Clip("hdr.mkv")));
    EXPECT_EQ(hdr->GetColorSpace(), ColorSpace::FromCodePoints(9, 16, 9));
    EXPECT_EQ(hdr->GetPixelFormat(), PixFmt{AV_PIX_FMT_YUV420P10LE});
    EXPECT_EQ(hdr->GetColorDepth(), 10u);

    const auto alpha = Video(Open(Clip("alpha.webm")));
    EXPECT_EQ(alpha->GetPixelFormat(), PixFmt{AV_PIX_FMT_YUVA420P});
    EXPECT_TRUE(alpha->GetAlphaFlag());

    EXPECT_TRUE(Video(Open(Clip("interlaced.mp4")))->GetInterlaceFlag());
}

TEST(StreamDescription, Orientation)
{
    // A display matrix holds 16.16 fixed-point numbers, except for its last column, which is 2.30.
    // So 1.0 is 1 << 16 in the first two columns and 1 << 30 in the last element. The matrix below
    // maps (x, y) to (y, 96 - x): the top left corner (0, 0) goes to (0, 96) and the point (96, 0)
    // to (0, 0), a quarter turn anticlockwise.
    constexpr int32_t ONE = 1 << 16;
    EXPECT_EQ(Video(Open(Clip("rotated.mp4")))->GetDisplayMatrix(),
              DisplayMatrix({0, -ONE, 0, ONE, 0, 0, 0, 96 * ONE, 1 << 30}));
    // The expected matrix is built from the EXIF orientation 6, right-top. A picture without an
    // orientation has no matrix at all, not an identity one.
    EXPECT_EQ(Video(Open(Clip("orientation-6.jpg")))->GetDisplayMatrix(), DisplayMatrix(ImageOrientation::RightTop));
    EXPECT_FALSE(Video(Open(Clip("still.jpg")))->GetDisplayMatrix());
}

// Copies the data into a new side data entry of the stream. FFmpeg allocates the entry, and the
// codec parameters own it, so a caller may pass a local variable.
void AddSideData(AVCodecParameters& parameters, AVPacketSideDataType type, const void* data, size_t size)
{
    const AVPacketSideData* entry =
        av_packet_side_data_new(&parameters.coded_side_data, &parameters.nb_coded_side_data, type, size, 0);
    std::memcpy(entry->data, data, size);
}

/// A Matroska file with the picture of still.jpg as cropped 360-degree video, and an empty DVB subtitle
/// track. The ffmpeg command can make none of these.
void MuxPanorama(const std::string& path)
{
    AVFormatContext* output = nullptr;
    ASSERT_GE(avformat_alloc_output_context2(&output, nullptr, nullptr, path.c_str()), 0);
    // Frees the context with its streams on each way out, also when an ASSERT below returns early.
    // It doesn't close output->pb, which is done by hand at the end.
    const std::unique_ptr<AVFormatContext, decltype(&avformat_free_context)> owner(output, avformat_free_context);

    const ParserPtr still = Open(Clip("still.jpg"));
    AVCodecParameters& video = *avformat_new_stream(output, nullptr)->codecpar;
    video.codec_type = AVMEDIA_TYPE_VIDEO;
    video.codec_id = AV_CODEC_ID_MJPEG;
    video.width = Video(still)->GetFrameInfo().width;
    video.height = Video(still)->GetFrameInfo().height;

    AVSphericalMapping sphere{};
    sphere.projection = AV_SPHERICAL_EQUIRECTANGULAR;
    // Angles are degrees in 16.16 fixed point, so 90 << 16 is 5,898,240.
    sphere.yaw = 90 << 16;
    sphere.pitch = -(30 << 16);
    AddSideData(video, AV_PKT_DATA_SPHERICAL, &sphere, sizeof sphere);
    // Four little-endian 32-bit numbers in the order that the variable's name gives. Each side has
    // its own value, so a mix-up of two sides shows in the test.
    const Bytes topBottomLeftRight = Hex("02000000 04000000 06000000 08000000");
    AddSideData(video, AV_PKT_DATA_FRAME_CROPPING, topBottomLeftRight.data(), topBottomLeftRight.size());

    // No width or height is set here, so the canvas size that the test reads back can't come from
    // the subtitle track.
    AVCodecParameters& subtitles = *avformat_new_stream(output, nullptr)->codecpar;
    subtitles.codec_type = AVMEDIA_TYPE_SUBTITLE;
    subtitles.codec_id = AV_CODEC_ID_DVB_SUBTITLE;

    const Proc::PacketPtr picture = still->GetNextAVPacket();
    // The Matroska muxer counts in milliseconds, so the picture lasts one second. av_write_frame
    // doesn't rescale times, so the value has to be in the muxer's own unit.
    picture->duration = 1000;
    ASSERT_GE(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
    EXPECT_GE(avformat_write_header(output, nullptr), 0);
    EXPECT_GE(av_write_frame(output, picture.get()), 0);
    // The trailer goes back to complete what the header left open, so the file must still be open
    // for writing here.
    EXPECT_GE(av_write_trailer(output), 0);
    avio_closep(&output->pb);
}

TEST(StreamDescription, SphereCroppingAndTheCanvasOfDvbSubtitles)
{
    const TempFolder folder;
    // An ASSERT inside MuxPanorama only ends that function. Without this wrapper the test would go
    // on and open a missing or broken file.
    ASSERT_NO_FATAL_FAILURE(MuxPanorama(folder / "panorama.mkv"));
    const ParserPtr parser = Open(folder / "panorama.mkv");

    const auto video = Video(parser);
    EXPECT_EQ(video->GetFrameCropping(), (FrameCropping{.top = 2, .bottom = 4, .left = 6, .right = 8}));
    ASSERT_TRUE(video->GetSphericalInfo());
    EXPECT_EQ(video->GetSphericalInfo()->yaw, 90 << 16);
    EXPECT_EQ(video->GetSphericalInfo()->pitch, -(30 << 16));
    EXPECT_EQ(Subtitle(parser, 1)->GetDVBWidth(), video->GetFrameInfo().width);
    EXPECT_EQ(Subtitle(parser, 1)->GetDVBHeight(), video->GetFrameInfo().height);
}

TEST(StreamDescription, ConfigurationFromTheFirstPacket)
{
    // vpcC: version 1, profile 0, level 1, 8 bits and 4:2:0, unspecified colours, no further data.
    EXPECT_THAT(PrivateData(Open(Clip("clip.webm"))),
                testing::ElementsAre(1, 0, 0, 0, 0, 10, testing::_, 2, 2, 2, 0, 0));

    // IVF has no place for a configuration record, so it has to be built from the first packet.
    // The Matroska file holds such a record and serves as the reference.
    const Bytes av1C = PrivateData(Open(Clip("av1.ivf")));
    EXPECT_EQ(av1C, PrivateData(Open(Clip("av1.mkv")))) << "as the Matroska muxer wrote it";
    // Two empty results would also be equal above; at() throws on empty bytes and rules that out.
    EXPECT_EQ(av1C.at(0), 0x81);

    // For raw AAC the private data is the first ADTS header, which takes seven bytes when it has
    // no checksum.
    const Bytes adts = ReadFile(Clip("clip.aac"));
    EXPECT_EQ(PrivateData(Open(Clip("clip.aac"))), Bytes(adts.begin(), adts.begin() + 7));
}

TEST(StreamDescription, AacChannels)
{
    // In AAC the channel configuration isn't the number of channels: configuration 7 means eight.
    EXPECT_EQ(Audio(Open(Clip("surround.aac")))->GetChannels(), 8u) << "channel configuration 7";
    EXPECT_EQ(Audio(Open(Clip("seven.m4a")))->GetChannels(), 7u);
}

TEST(StreamDescription, AWrongFrameRateIsMeasured)
{
    EXPECT_EQ(Video(Open(Clip("wrong-rate.mkv")))->GetFrameRate(), 50);
}

TEST(StreamDescription, MissingBitratesShareTheFilesOwn)
{
    const ParserPtr parser = Open(Clip("clip.mkv"));
    // Bits per second over the whole file: 100,000 bytes in 2 * SECOND would give 400,000, and
    // each of the two streams would be given 200,000. The tolerance of 8 absorbs rounding.
    const int64_t total = parser->GetFileSize() * 8 * SECOND / parser->GetDuration();
    EXPECT_NEAR(Video(parser)->GetBitrate(), total / 2, 8);
    EXPECT_NEAR(Audio(parser, 1)->GetBitrate(), total / 2, 8);
}

TEST(StreamDescription, Mp3TellsItsEncoderDelay)
{
    // The encoder's delay of 576 samples plus the decoder's own 529, together 1105.
    EXPECT_EQ(Audio(Open(Clip("clip.mp3")))->GetInitialPadding(), 576 + 529);
}

TEST(Subtitles, TheCharacterSetIsDetectedUnlessConfigured)
{
    SettingsParser settings;
    // Differs on purpose from the clip's real character set, so the last check passes only if the
    // setting overrides detection.
    settings.m_subtitleCharset = "KOI8-R";
    EXPECT_EQ(Subtitle(Open(Clip("cp1251.srt")))->GetCharsetEncoding(), "WINDOWS-1251");
    // The parser reads a UTF-8 copy of a UTF-16 file, and it is the copy's character set that is
    // reported.
    EXPECT_EQ(Subtitle(Open(Clip("utf16le.srt")))->GetCharsetEncoding(), "UTF-8");
    EXPECT_EQ(Subtitle(Open(Clip("cp1251.srt"), Access::Path, settings))->GetCharsetEncoding(), "KOI8-R");
}

TEST(Subtitles, TheScriptTypeTellsSsaFromAss)
{
    // Versions up to 4.00 are SSA and higher ones ASS, and a plus sign counts only after 4.00, so
    // v3.99+ stays SSA. Numbers are compared as numbers: as text, v10.0 would sort before v4.00.
    // Trailing white space is ignored, however long. A malformed version such as v4 or v4.00 x is
    // passed over, so a later ScriptType line can still decide, and without one the answer is ASS.
    // The 400 nines overflow even a double and must still count as a high version.
    const std::pair<std::string, std::string> cases[] = {
        {"v4.00+", "ass"},
        {"v4.00", "ssa"},
        {"v4.00 \t\r", "ssa"},
        {"v3.99+", "ssa"},
        {"v4.01", "ass"},
        {"v10.0", "ass"},
        {"v4", "ass"},
        {"v4.00 x", "ass"},
        {"v4.00 x\nScriptType: v3.0", "ssa"},
        {"v4.00" + std::string(200'000, ' '), "ssa"},
        {"v" + std::string(400, '9') + ".0", "ass"},
    };
    const TempFolder folder;
    for (const auto& [version, codec] : cases)
    {
        std::string script = ReadClip("clip.ass");
        // If the clip lost its v4.00+ marker, find() would give npos and replace() would throw, so
        // the test can't pass on an unchanged script.
        script.replace(script.find("v4.00+"), 6, version);
        EXPECT_EQ(Open(Save(folder, "script.ass", script))->GetFormatCodec(0)->GetCodecID(), codec)
            << version.substr(0, 30);
    }
}

TEST(Duration, TheSettingsSayWhatAStreamsDurationIs)
{
    using Mode = SettingsParser::StreamDurationMode;
    // Stream 0 of the clip lasts two seconds and stream 1 three, as the Own mode shows.
    const auto durations = [](Mode mode) {
        SettingsParser settings;
        settings.m_streamDurationMode = mode;
        const ParserPtr parser = Open(Clip("uneven.mov"), Access::Path, settings);
        return std::pair(parser->GetStreamDuration(0), parser->GetStreamDuration(1));
    };
    // Container and Longest agree here because the file lasts as long as its longest stream.
    EXPECT_EQ(durations(Mode::Container), std::pair(3 * SECOND, 3 * SECOND));
    EXPECT_EQ(durations(Mode::Shortest), std::pair(2 * SECOND, 2 * SECOND));
    EXPECT_EQ(durations(Mode::Longest), std::pair(3 * SECOND, 3 * SECOND));
    EXPECT_EQ(durations(Mode::Own), std::pair(2 * SECOND, 3 * SECOND));
    // A value that is none of the four modes above is refused, not replaced by a default.
    EXPECT_EQ(RaisedMessage<Proc::ParserException>([&] { durations(Mode{4}); }), "Invalid parser settings.");
}

TEST(Duration, TheSettingsChooseAmongScannedStreams)
{
    const auto duration = [](SettingsParser::DurationChoice choice) {
        SettingsParser settings;
        settings.m_durationChoice = choice;
        return Open(Clip("uneven-live.mkv"), Access::Path, settings)->GetDuration();
    };
    EXPECT_EQ(duration(SettingsParser::DurationChoice::Shortest), 2 * SECOND);
    EXPECT_EQ(duration(SettingsParser::DurationChoice::Longest), 3 * SECOND);
    // An unknown choice selects no stream, so it ends with the message for a missing duration and
    // not with the one for invalid settings.
    EXPECT_EQ(RaisedMessage([&] { duration(SettingsParser::DurationChoice{2}); }), "Can't detect file duration");
}

TEST(Duration, AGifOfOneFrameLastsThatFrame)
{
    // No later frame marks the end of the picture, so its own delay has to serve as the duration.
    EXPECT_EQ(Open(Clip("still.gif"))->GetDuration(), 100 * MILLISECOND);
}

TEST(Duration, AnOggEndsWhereItsPaddingBegins)
{
    EXPECT_EQ(Open(Clip("trimmed.ogg"))->GetDuration(), 400 * MILLISECOND);
}

TEST(Duration, ARawStreamIsNoVobWhateverItsPath)
{
    const TempFolder folder;
    // A search of the whole path for .vob or .VRO would take these raw streams for DVD files. The
    // content is the same each time, so the duration must be too.
    for (const char* name : {"my.data.m2v", "a.vob.m2v", "a.VRO.m2v"})
        EXPECT_EQ(Open(Save(folder, name, ReadClip("raw.m2v")))->GetDuration(), 2 * SECOND) << name;
    EXPECT_EQ(Open(Save(folder, "my.data.y4m", ReadClip("clip.y4m")))->GetDuration(), 2 * SECOND);
}

} // namespace
} // namespace Ostrel::Test
