/*
 * Checks how opening, seeking and closing behave when something goes wrong: the exception type,
 * the error-info tags it carries and the line the tracker log receives. Catch() runs an action and
 * returns the exception, and Get() reads one tag from it as an optional, so a missing tag differs
 * from a wrong value. The later tests cover what a closed parser still answers and when the
 * temporary UTF-8 copy of a subtitle file disappears.
 */
#include "Containers.h"
#include "support/FakeSource.h"

#include <sys/resource.h>

#include <csignal>

namespace Ostrel::Test {
namespace {

using namespace Proc;
using testing::ElementsAre;
using testing::HasSubstr;
namespace fs = std::filesystem;

const std::string CANT_OPEN = "file_open_error|Can't open file: file is absent or you haven't access rights|";

// get_error_info points into the exception, which is often a temporary returned by Catch(). The
// value is copied out so that it outlives it.
template <class Tag>
std::optional<typename Tag::value_type> Get(const Exception& exception)
{
    const auto* value = boost::get_error_info<Tag>(exception);
    return value ? std::optional(*value) : std::nullopt;
}

// Returns a copy of type E, so a derived exception loses its own type but keeps its tags. An
// exception of another type passes through and fails the test.
template <class E = ParserException, class Action>
E Catch(Action action)
{
    try
    {
        action();
    }
    catch (const E& exception)
    {
        return exception;
    }
    // Stands after the try block, so that it can't be caught as an E.
    throw std::logic_error("nothing raised");
}

class OpenFailure : public testing::Test
{
protected:
    const TempFolder m_folder;
    // Take() also empties the log: the tests that loop expect a single line in each round.
    TrackerLog m_tracker;
};

TEST_F(OpenFailure, AMissingFile)
{
    const std::string path = m_folder / "absent.mp4";
    EXPECT_EQ(Get<TagFilename>(Catch([&] { Open(path); })), path);
    EXPECT_THAT(m_tracker.Take(), ElementsAre(CANT_OPEN + path));
}

TEST_F(OpenFailure, AnUnknownFormatKeepsItsTypeTagsAndPlaceAcrossTheBoundary)
{
    // An empty file and 5000 bytes of no known format have to fail alike.
    for (const std::string& content : {std::string(), std::string(5000, '\x7f')})
    {
        const std::string path = Save(m_folder, "unknown.XYZ", content);
        const ParserException failure = Catch([&] { Open(path); });
        EXPECT_EQ(Get<TagDescription>(failure), "Unsupported format");
        EXPECT_EQ(Get<TagTranscodingErrorCode>(failure), 39);
        EXPECT_EQ(Get<TagFilename>(failure), path);
        // The library's name in the call stack shows that the exception was raised inside it and
        // caught out here.
        EXPECT_THAT(Get<TagCallStack>(failure).value_or(""), HasSubstr("libdravik.so"));
        // The tag holds a C string, so the text has to be compared and not the pointers.
        EXPECT_STREQ(*Get<boost::throw_file>(failure), "Proc/Parsers/Dravik/Dravik.cpp");
        EXPECT_STREQ(*Get<boost::throw_function>(failure), "Open");
        // The extension is logged in lower case. Through callbacks there is no path, so its place
        // stays empty below.
        EXPECT_THAT(m_tracker.Take(), ElementsAre("file_open_error|Unsupported format .xyz|"));

        EXPECT_EQ(Get<TagTranscodingErrorCode>(Catch([&] { Open(path, Access::Callbacks); })), 39);
        EXPECT_THAT(m_tracker.Take(), ElementsAre("file_open_error|Unsupported format |"));
    }
}

TEST_F(OpenFailure, ABrokenHeader)
{
    // The beginning is enough for the format to be recognised, so this counts as a file that can't
    // be opened, without the code 39 of an unknown format.
    const std::string path = Save(m_folder, "cut.mp4", ReadClip("clip.mp4").substr(0, 2000));
    EXPECT_FALSE(Get<TagTranscodingErrorCode>(Catch([&] { Open(path); })));
    EXPECT_THAT(m_tracker.Take(), ElementsAre(CANT_OPEN + path));
}

TEST_F(OpenFailure, NoStreamInfo)
{
    const std::string path = Save(m_folder, "header.FLV", ReadClip("clip.flv").substr(0, 200));
    const ParserException failure = Catch([&] { Open(path); });
    EXPECT_EQ(Get<TagDescription>(failure), "Can't find stream info");
    EXPECT_EQ(Get<TagTranscodingErrorCode>(failure), 40);
    EXPECT_EQ(Get<TagParserID>(failure), "flv");
    EXPECT_EQ(Get<TagStreamIndex>(failure), 0u);
    EXPECT_THAT(m_tracker.Take(), ElementsAre("file_open_error|Can't find stream info .flv|Open"));
}

TEST_F(OpenFailure, DrmAudio)
{
    for (const Access access : BOTH_WAYS)
    {
        const ParserException failure = Catch([&] { Open(Clip("drm.m4p"), access); });
        EXPECT_EQ(Get<TagDescription>(failure), "Unsupported format - DRM encrypted M4P");
        EXPECT_EQ(Get<TagTranscodingErrorCode>(failure), 38);
        EXPECT_THAT(m_tracker.Take(), ElementsAre("file_open_error|Unsupported format - DRM encrypted M4P|"));
    }
}

TEST_F(OpenFailure, NoDuration)
{
    const std::string wav = ReadClip("clip.wav");
    // Keeps the four letters of the data chunk's name and its four-byte size, and nothing after
    // them. With the name at offset 36, the file would end after 44 bytes, just before the first
    // sample.
    const std::string path = Save(m_folder, "GlimmoraProject.WAV", wav.substr(0, wav.find("data") + 8));
    const ParserException failure = Catch([&] { Open(path); });
    EXPECT_EQ(Get<TagDescription>(failure), "Can't detect file duration");
    EXPECT_EQ(Get<TagTranscodingErrorCode>(failure), 41);
    EXPECT_EQ(Get<TagParserID>(failure), "wav");
    EXPECT_EQ(Get<TagStreamIndex>(failure), 1u);
    // Only the extension is put in lower case; the name keeps its capitals.
    EXPECT_THAT(m_tracker.Take(),
                ElementsAre("file_open_error|Can't determine duration of clip GlimmoraProject.wav|" + path));
}

TEST_F(OpenFailure, AVobWhoseTimelineFailsHasNoDuration)
{
    EXPECT_EQ(Get<TagTranscodingErrorCode>(Catch([&] { Open(Clip("untimed.vob")); })), 41);
}

TEST_F(OpenFailure, ASourceThatThrowsOrCannotSeek)
{
    // The source fails at its first call, fails after one good call, or can't seek.
    for (const SourceFlaws& flaws :
         {SourceFlaws{.firstFailingCall = 1}, SourceFlaws{.firstFailingCall = 2}, SourceFlaws{.canSeek = false}})
    {
        const auto source = FakeSource::Create(ReadFile(Clip("clip.mp4")), flaws);
        EXPECT_THROW(Open(source), ParserException);
        EXPECT_THAT(m_tracker.Take(), ElementsAre(CANT_OPEN));
        // Only the test's own reference is left, so a failed Open() lets go of the source even
        // when the source itself throws.
        EXPECT_EQ(source->GetRefCount(), 1u);
    }
}

TEST(SeekFailure, WrongArguments)
{
    // The clip has two streams, so 2 is the first index past the end. UINT32_MAX would become -1
    // as an int, which FFmpeg takes as a request to choose a stream itself, so it must be refused
    // before any conversion. In the transport stream, index 1 gets a message of its own.
    const struct
    {
        std::string file;
        uint32_t stream;
        int64_t time;
        std::string message;
    } cases[] = {
        {"clip.mp4", 0, -1, "Seek error: invalid seek time position"},
        {"clip.mp4", 2, 0, "Seek error: invalid seek stream index"},
        {"raw.h264", UINT32_MAX, 0, "Seek error: invalid seek stream index"},
        {"still.png", 0, 1, "Seek error: seeking over image sources is not implemented"},
        {"clip.ts", 1, 0, "Seek @ mpegts: skipping seek with provided index"},
    };
    for (const auto& wrong : cases)
    {
        const auto failure = Catch<Exception>([&] { Open(Clip(wrong.file))->Seek(wrong.stream, wrong.time); });
        EXPECT_EQ(Get<TagDescription>(failure), wrong.message);
        EXPECT_EQ(Get<TagFilename>(failure), Clip(wrong.file));
        EXPECT_EQ(Get<TagStreamIndex>(failure), wrong.stream);
        EXPECT_TRUE(Get<TagCallStack>(failure));
    }
}

TEST(SeekFailure, BeyondTheEnd)
{
    const ParserException failure = Catch([] { Open(Clip("clip.mkv"))->Seek(0, INT64_MAX); });
    EXPECT_EQ(Get<TagDescription>(failure), "Seek error: can't seek to position provided");
    // A time that is valid but can't be reached carries no call stack, unlike the wrong arguments
    // above.
    EXPECT_FALSE(Get<TagCallStack>(failure));
    EXPECT_FALSE(Get<TagTranscodingErrorCode>(failure));
}

TEST_F(OpenFailure, ACompressedSwfThatIsGoneWhenItHasToBeOpenedAgain)
{
    const std::string path = Save(m_folder, "gone.swf", ReadClip("compressed.swf"));
    const ParserPtr parser = Open(path);
    fs::remove(path);
    // Seeking in a compressed SWF opens the file again by its path, so it fails once the file is
    // gone. The first opening stays usable, since a removed file can be read through an open
    // descriptor, and the last check expects all its packets.
    EXPECT_THROW(parser->Seek(0, 0), ParserException);
    EXPECT_THAT(m_tracker.Take(), ElementsAre(CANT_OPEN + path));
    EXPECT_EQ(FindLostPackets(*parser, ReadPlainly(Clip("compressed.swf"))), "");
}

TEST(Close, LetsGoOfTheSourceAndLeavesEmptyAnswers)
{
    for (const char* name : {"clip.mp4", "compressed.swf", "two-cells.vob", "raw.h264", "clip.asf", "clip.avi"})
    {
        const auto source = FakeSource::Create(ReadFile(Clip(name)));
        const ParserPtr parser = Open(source);
        const DataPacketPtr packet = parser->GetNextPacket();
        const Bytes payload = ToBytes(packet->GetPayload()->GetBytes());
        parser->Close();
        // Closing twice is allowed, and the second call must change nothing.
        parser->Close();
        EXPECT_EQ(source->GetRefCount(), 1u);
        // The packet keeps its payload alive, so it can be read after its parser is closed.
        EXPECT_EQ(ToBytes(packet->GetPayload()->GetBytes()), payload);

        EXPECT_EQ(parser->GetDuration(), 0);
        EXPECT_EQ(parser->GetStreamDuration(0), 0);
        EXPECT_EQ(parser->GetFileSize(), 0);
        EXPECT_FALSE(parser->GetFormatFile());
        EXPECT_EQ(parser->GetStreamCount(), 0u);
        EXPECT_EQ(parser->GetStreamMediaType(0), MediaType::None);
        EXPECT_EQ(parser->GetMainStreamIndex(), -1);
        EXPECT_FALSE(parser->GetFormatCodec(0));
        EXPECT_TRUE(parser->GetSourceProperty().GetString().empty());
        // Reading after Close() looks like the end of the file, while Seek() below raises.
        EXPECT_FALSE(parser->GetNextPacket());
        EXPECT_FALSE(parser->GetNextAVPacket());
        EXPECT_NO_THROW(parser->CompleteStreamInfo());
        EXPECT_EQ(parser->GetDuration(), 0);
        EXPECT_THROW(parser->Seek(0, 0), Exception);
    }
}

class Utf8Copy : public testing::Test
{
protected:
    // Declared before the override, so the folder for inputs is made first and IsEmpty() speaks
    // only of the parser's copy.
    const TempFolder m_inputs;
    const TemporaryFolderOverride m_temporary;
};

TEST_F(Utf8Copy, IsPrivateAndGoesWithClose)
{
    const ParserPtr parser = Open(Clip("utf16le.srt"));
    // The file path names the temporary copy, while the source property keeps the path that the
    // caller gave.
    const fs::path copy = parser->GetFormatFile()->GetFilePath();
    EXPECT_FALSE(m_temporary.IsEmpty());
    EXPECT_EQ(copy.extension(), ".srt");
    EXPECT_EQ(fs::status(copy).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(parser->GetSourceProperty().GetString(), Clip("utf16le.srt"));

    parser->Close();
    EXPECT_TRUE(m_temporary.IsEmpty());
    EXPECT_TRUE(fs::exists(Clip("utf16le.srt")));
}

TEST_F(Utf8Copy, GoesWhenTheTextIsNoKnownFormat)
{
    WriteFile(m_inputs / "note.xyz", Hex("fffe 6800 6900 0a00"));
    // The copy is made before the format is known, so a failed Open() has to remove it.
    EXPECT_THROW(Open(m_inputs / "note.xyz"), ParserException);
    EXPECT_TRUE(m_temporary.IsEmpty());
}

TEST_F(Utf8Copy, GoesWhenItCannotBeWritten)
{
    const std::string path = Save(m_inputs, "film.srt", ReadClip("utf16le.srt"));
    // Loads the plugin before file sizes are limited, so that the limit meets only the copy.
    Plugin();

    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    // Only the soft limit drops to 16 bytes. An unprivileged process can't raise a lowered hard
    // limit, so the old one is kept for the way back.
    const rlimit tiny{16, usual.rlim_max};
    // By default this signal ends the process. When it is ignored, the write fails with an error
    // that the parser can report.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &tiny);
    const auto failure = Catch<Core::IOException>([&] { Open(path); });
    // The limit holds for the whole process, so it is lifted before the checks, whose output may
    // go to a file.
    setrlimit(RLIMIT_FSIZE, &usual);
    std::signal(SIGXFSZ, handler);

    EXPECT_EQ(Get<TagTranscodingErrorCode>(failure), 36);
    EXPECT_TRUE(m_temporary.IsEmpty());
    EXPECT_TRUE(fs::exists(path));
}

} // namespace
} // namespace Ostrel::Test
