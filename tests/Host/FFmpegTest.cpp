/*
 * Checks the layer between the host and FFmpeg: opening containers from a path or through I/O
 * callbacks, telling their formats, and carrying errors, numbers, packets and times across the
 * border to C. A media source feeds an I/O context, which in turn feeds a format context, so each
 * must outlive the next; the tests declare them in that order. Exceptions raised in callbacks are
 * kept in the I/O context while FFmpeg sees only an error code.
 */
#include "Host/FFmpeg/CodecUtils.h"
#include "Host/FFmpeg/FormatUtils.h"
#include "Host/FFmpeg/SafeTypes.h"
#include "Host/Proc/DataPacket.h"
#include "Host/Proc/Errors.h"
#include "support/FakeSource.h"
#include "support/Support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace Ostrel::Test {
namespace {

using namespace Proc;
namespace fs = std::filesystem;

SafeFormatContextInput OpenFile(const std::string& path)
{
    SafeFormatContextInput input;
    input.Alloc();
    input.OpenFile(path, nullptr, {});
    return input;
}

// The demuxer goes on reading through the given I/O context after this returns, so the caller must
// keep that alive as long as the result.
SafeFormatContextInput OpenMemory(const SafeIOContext& io)
{
    SafeFormatContextInput input;
    input.Alloc();
    input.OpenMemory(io, {});
    return input;
}

// Without a write callback the context is one for reading. Only the address of the source is
// passed on, so the source must outlive the context.
SafeIOContext ReadFrom(IMediaSource& source)
{
    return {&source, FFReadCallback, nullptr, FFSeekRCallback};
}

// Makes a temporary folder the current one, so that tests can open bare relative names. The
// current folder belongs to the whole process, so nothing else may depend on it meanwhile.
class WorkingFolder
{
public:
    WorkingFolder() { fs::current_path(m_folder.Path()); }
    // Leaves the folder before m_folder is destroyed, which happens after this body.
    ~WorkingFolder() { fs::current_path(m_previous); }

private:
    TempFolder m_folder;
    // Initialised before the constructor's body changes the current folder, so it holds the former
    // one.
    fs::path m_previous = fs::current_path();
};

TEST(ContainerFormat, IsToldByTheContentAlone)
{
    const struct
    {
        std::string file;
        std::string name;
        bool isImage = false;
    } cases[] = {
        {"clip.mp4", "mp4"},      {"clip.m4a", "mp4"},   {"clip.mov", "mov"},        {"clip.3gp", "3gp"},
        {"clip.mkv", "matroska"}, {"clip.webm", "webm"}, {"clip.swf", "swf"},        {"compressed.swf", "cswf"},
        {"clip.aac", "aac"},      {"clip.apng", "apng"}, {"clip.asf", "asf"},        {"clip.avi", "avi"},
        {"clip.flv", "flv"},      {"clip.mpg", "mpeg"},  {"clip.ts", "mpegts"},      {"clip.mxf", "mxf"},
        {"clip.wav", "wav"},      {"clip.gif", "gif"},   {"still.pix", "pix", true}, {"still.png", "png_pipe", true},
    };
    for (const auto& [file, name, isImage] : cases)
    {
        SCOPED_TRACE(file);
        // Only the bytes are passed on to the demuxer, not the file's name, so the extension can't
        // help.
        const auto source = CreateFileReadingSource(Fixture("containers/" + file));
        const SafeIOContext io = ReadFrom(*source);
        const SafeFormatContextInput input = OpenMemory(io);
        // Telling the format may read in the file, but must put the position back, or the demuxer
        // would go on from the wrong place.
        const int64_t position = avio_tell(input.Get()->pb);

        EXPECT_EQ(GetContainerFormat(input.Get()), name);
        EXPECT_EQ(IsSingleImageContainer(name, input.Get()), isImage);
        EXPECT_EQ(avio_tell(input.Get()->pb), position);
    }
}

TEST(ContainerFormat, IsDetectedFromTheFirstBytes)
{
    const Bytes head = ReadFile(Fixture("containers/clip.mkv"));
    ProbeResult result;
    // 64 bytes are enough, and the content wins over the extension in the name.
    DetectFileInputFormat({"misleading.avi", std::span(head).first(64)}, result);
    EXPECT_EQ(result.formatName, "matroska,webm");
    EXPECT_EQ(result.score, 100);
    EXPECT_TRUE(GetFFMPEGSupportedInputFormats().contains(result.formatName));

    // The result is used again on purpose: with nothing to go by, the earlier name must be
    // cleared.
    DetectFileInputFormat({"", {}}, result);
    EXPECT_EQ(result.formatName, "");
}

TEST(OpenFile, APathIsNeverAUrlOrAPattern)
{
    const WorkingFolder folder;
    // FFmpeg would take most of these for a protocol and its argument; "pipe:0", for one, would
    // read standard input. Each must fail while no such file exists, and open once it does.
    for (const char* name : {"a:b.mp4", "Grüße 世界.mp4", "pipe:0", "file:x", "concat:a|b"})
    {
        EXPECT_THROW(OpenFile(name), ParserException) << name;
        fs::copy_file(Fixture("containers/clip.mp4"), name);
        EXPECT_EQ(OpenFile(name).Get()->nb_streams, 2u) << name;
    }

    // As a pattern, "shot%d.png" would match shot1.png. That one holds other content, so the
    // packet's bytes show which file was read.
    fs::copy_file(Fixture("containers/still.bmp"), "shot1.png");
    fs::copy_file(Fixture("containers/still.png"), "shot%d.png");
    const PacketPtr packet = CreatePacket(0);
    // The format context lives only until the end of this statement; the packet holds its own
    // reference to its data.
    ASSERT_EQ(av_read_frame(OpenFile("shot%d.png").Get(), packet.get()), 0);
    EXPECT_EQ(ToBytes(GetPayload(*packet)), ReadFile("shot%d.png"));
}

TEST(OpenMemory, StartsAtByteZeroOfASourceThatWasReadBefore)
{
    const auto source = FakeSource::Create(ReadFile(Fixture("containers/clip.mkv")));
    Bytes skipped(100);
    // Moves the source away from its start, so that opening has to seek back first.
    source->Read(skipped);

    const SafeIOContext io = ReadFrom(*source);
    EXPECT_EQ(OpenMemory(io).Get()->nb_streams, 2u);
    EXPECT_EQ(OpenMemory(io).Get()->nb_streams, 2u) << "through the same I/O context again";
}

TEST(SafeIOContext, KeepsACallbacksExceptionOutOfFFmpeg)
{
    // The third call to the source is the first to fail, so two reads succeed before it.
    const auto source = FakeSource::Create(Bytes(20'000), {.firstFailingCall = 3});
    const SafeIOContext io = ReadFrom(*source);
    Bytes buffer(4096);
    EXPECT_EQ(avio_read(io.Get(), buffer.data(), 4096), 4096);
    EXPECT_EQ(avio_read(io.Get(), buffer.data(), 4096), 4096);
    EXPECT_FALSE(io.GetCallbacks()->read.exception);

    // An exception must not pass through FFmpeg's C code. The callback turns it into this error
    // code and keeps the exception, in separate places for reading and seeking, to be raised again
    // later with its type intact.
    EXPECT_EQ(avio_read(io.Get(), buffer.data(), 4096), AVERROR_EXTERNAL);
    EXPECT_EQ(avio_seek(io.Get(), 0, SEEK_SET), AVERROR_EXTERNAL);
    for (const std::exception_ptr& kept : {io.GetCallbacks()->read.exception, io.GetCallbacks()->seek.exception})
    {
        ASSERT_TRUE(kept);
        EXPECT_THROW(std::rethrow_exception(kept), Core::IOException);
    }
}

TEST(SafeIOContext, EitherReadsOrWrites)
{
    // Throws something that is no std::exception, which must be caught all the same.
    const IOCallbackContext::Write write = [](void*, const uint8_t*, int) -> int { throw 42; };
    const std::string refusal = "Can't create IO context both for writing and reading";
    EXPECT_EQ(RaisedMessage([&] { SafeIOContext(nullptr, FFReadCallback, write, nullptr); }), refusal);
    // Neither reading nor writing is refused like both at once.
    EXPECT_EQ(RaisedMessage([&] { SafeIOContext(nullptr, nullptr, nullptr, FFSeekRCallback); }), refusal);

    const SafeIOContext io(nullptr, nullptr, write, nullptr);
    EXPECT_FALSE(io.Get()->seekable);
    avio_w8(io.Get(), 0);
    // The byte only waits in the buffer until now; the flush is what calls the throwing callback.
    avio_flush(io.Get());
    EXPECT_EQ(io.Get()->error, AVERROR_EXTERNAL);
    EXPECT_TRUE(io.GetCallbacks()->write.exception);
}

// A demuxer or decoder may leave any number in these fields. Under the sanitizers, a read as the enumeration fails.
TEST(EnumFields, AreReadAsTheNumbersThatTheyHold)
{
    AVFrame frame{};
    const int colorspace = 68;
    const int range = -7;
    // Copied as bytes, because assigning a number outside the enumeration's range would itself be
    // undefined behaviour.
    std::memcpy(&frame.colorspace, &colorspace, sizeof(int));
    std::memcpy(&frame.color_range, &range, sizeof(int));
    EXPECT_EQ(EnumNumber(frame.colorspace), 68);
    // The fallback replaces numbers from the limit upwards, and negative ones such as -7.
    EXPECT_EQ(EnumOr(frame.colorspace, AVCOL_SPC_NB, AVCOL_SPC_UNSPECIFIED), AVCOL_SPC_UNSPECIFIED);
    EXPECT_EQ(EnumOr(frame.color_range, AVCOL_RANGE_NB, AVCOL_RANGE_UNSPECIFIED), AVCOL_RANGE_UNSPECIFIED);

    frame.colorspace = AVCOL_SPC_BT709;
    frame.color_range = AVCOL_RANGE_JPEG;
    EXPECT_EQ(EnumOr(frame.colorspace, AVCOL_SPC_NB, AVCOL_SPC_UNSPECIFIED), AVCOL_SPC_BT709);
    EXPECT_EQ(EnumOr(frame.color_range, AVCOL_RANGE_NB, AVCOL_RANGE_UNSPECIFIED), AVCOL_RANGE_JPEG);

    // Covers both edges of the valid range, 0 to AV_PIX_FMT_NB - 1. The braces turn the enumerator
    // into an int, as the elements of the list must have one type.
    for (const int number : {-2, -1, 0, AV_PIX_FMT_NB - 1, int{AV_PIX_FMT_NB}, 100000})
        EXPECT_EQ(PixelFormatFromNumber(number), number >= 0 && number < AV_PIX_FMT_NB ? number : AV_PIX_FMT_NONE)
            << number;
}

TEST(Packets, ACopyAndAPayloadBlobShareTheBytes)
{
    PacketPtr original = CreatePacket(3);
    std::ranges::copy(Hex("01 02 03"), original->data);
    const uint8_t* bytes = original->data;

    // The copy and the data packet are temporaries, so once the original is reset, the payload
    // alone keeps the bytes alive. The same address shows that nothing was copied.
    const auto payload = DataPacketFF::Create(CopyPacket(original.get()), MediaType::Video, 0, 0, 0)->GetPayload();
    original.reset();
    EXPECT_EQ(payload->GetData(), bytes);
    EXPECT_EQ(ToBytes(payload->GetBytes()), Hex("01 02 03"));
}

TEST(Packets, TimesBecomeMicroseconds)
{
    // 3003 / 90'000 s is 33'366.67 microseconds, rounded to the nearest; the negative time of
    // -66'733.33 is rounded likewise.
    EXPECT_EQ(stream_to_global(3003, {1, 90'000}), 33'367);
    EXPECT_EQ(stream_to_global(-2, {1001, 30'000}), -66'733);
    EXPECT_EQ(stream_to_global(AV_NOPTS_VALUE, {1, 90'000}), AV_NOPTS_VALUE);
    // A time too large for 64 bits in microseconds becomes unknown instead of wrapping round.
    EXPECT_EQ(stream_to_global(INT64_MAX, {1, 25}), AV_NOPTS_VALUE);
}

} // namespace
} // namespace Ostrel::Test
