// HE-AAC, whose configuration and ADTS headers state the AAC core and not what the stream decodes to.
// No encoder at hand makes it, so the frames come from a file among the media written by others.

#include "Containers.h"
#include "Host/FFmpeg/CodecUtils.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace Ostrel::Test {
namespace {

// HE-AAC v2 in MPEG-TS: a 24 kHz mono core that decodes to 48 kHz stereo.
const std::string SOURCE = ForeignMedia("containers/ts/he-aac-v2-id3.ts");

// AudioSpecificConfigs that signal the extension, ISO/IEC 14496-3 1.6.2.1.
const Bytes HIERARCHICAL_PS = Bits("11101 0110 0001 0011 00010 000");
const Bytes HIERARCHICAL_SBR = Bits("00101 0110 0010 0011 00010 000");
// The core's configuration comes first here and the extension is appended, so a reader that stops
// early sees only the core. The two above lead with the extension.
const Bytes SYNC_EXTENSION = Bits("00010 0110 0001 000 01010110111 00101 1 0011 10101001000 1");

/// The source's AAC frames, without their ADTS headers, in an MP4 file of this AudioSpecificConfig.
void MuxFrames(const std::string& path, const Bytes& config)
{
    // A failed ASSERT returns from this function only, which is why it returns void and SetUp
    // checks for fatal failures after each call.
    AVFormatContext* output = nullptr;
    ASSERT_GE(avformat_alloc_output_context2(&output, nullptr, "mp4", path.c_str()), 0);
    // Freeing the context also frees the stream and its extradata, but not the file handle in pb,
    // which is closed separately at the end.
    const std::unique_ptr<AVFormatContext, decltype(&avformat_free_context)> owner(output, avformat_free_context);

    const ParserPtr source = Open(SOURCE);
    AVStream& stream = *avformat_new_stream(output, nullptr);
    stream.time_base = {1, 90'000};
    AVCodecParameters& audio = *stream.codecpar;
    audio.codec_type = AVMEDIA_TYPE_AUDIO;
    audio.codec_id = AV_CODEC_ID_AAC;
    audio.sample_rate = 24'000;
    audio.ch_layout = Proc::DefaultAVChannelLayout(1);
    // FFmpeg releases extradata with its own allocator, so it has to come from av_mallocz. The
    // zeroed padding is there for bit readers that fetch beyond the last byte.
    audio.extradata = static_cast<uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    audio.extradata_size = static_cast<int>(config.size());
    std::ranges::copy(config, audio.extradata);

    ASSERT_GE(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
    ASSERT_GE(avformat_write_header(output, nullptr), 0);
    while (const Proc::PacketPtr packet = source->GetNextAVPacket())
    {
        // Stream 0 carries the AAC frames; packets of other streams must not reach the single
        // output stream.
        if (packet->stream_index != 0)
            continue;
        // protection_absent tells whether a CRC follows the 7 bytes.
        const int header = (packet->data[1] & 1) ? 7 : 9;
        // MP4 keeps the configuration in the file header, so its samples must be bare frames.
        // Moving the pointer is harmless to ownership, because the packet's buffer reference still
        // holds the whole allocation.
        packet->data += header;
        packet->size -= header;
        // Writing the header may replace the time base asked for above, so the stream's value is
        // read again here.
        av_packet_rescale_ts(packet.get(), {1, 90'000}, stream.time_base);
        EXPECT_GE(av_write_frame(output, packet.get()), 0);
    }
    // The trailer writes the index of the samples, so it has to come before the file is closed.
    EXPECT_GE(av_write_trailer(output), 0);
    avio_closep(&output->pb);
}

// Each test gets its own folder with six variants of one source: three stream copies by ffmpeg,
// and three files by MuxFrames that differ only in their AudioSpecificConfig.
class HEAAC : public testing::Test
{
protected:
    void SetUp() override
    {
        if (SOURCE.empty())
            GTEST_SKIP() << "needs containers/ts/he-aac-v2-id3.ts of the media written by others";
        for (const std::string name : {"copy.mp4", "copy.mkv", "copy.aac"})
        {
            // Only the audio is mapped, and copying leaves the AAC frames as they were encoded, so
            // the variants differ in container and headers alone.
            const ProcessResult muxer =
                RunProcess({ReferenceTool("ffmpeg"), "-i", SOURCE, "-map", "0:a", "-c", "copy", m_folder / name});
            ASSERT_EQ(muxer.status, 0) << muxer.err;
        }
        ASSERT_NO_FATAL_FAILURE(MuxFrames(m_folder / "hierarchical-ps.mp4", HIERARCHICAL_PS));
        ASSERT_NO_FATAL_FAILURE(MuxFrames(m_folder / "hierarchical-sbr.mp4", HIERARCHICAL_SBR));
        ASSERT_NO_FATAL_FAILURE(MuxFrames(m_folder / "sync-extension.mp4", SYNC_EXTENSION));
    }

    std::string Path(const std::string& name) const { return name == "source" ? SOURCE : m_folder / name; }

    const TempFolder m_folder;
};

// The layout goes through FFmpeg's own naming so that the text can match ffprobe's word for word,
// as in "48000 Hz, 2 channels, stereo".
std::string Describe(const ParserPtr& parser)
{
    const auto audio = Audio(parser);
    const AVChannelLayout layout = Proc::AVChannelLayoutFromOstrel(audio->GetChannelLayout());
    char name[64] = {};
    av_channel_layout_describe(&layout, name, sizeof name);
    return fmt::format("{} Hz, {} channels, {}", audio->GetSampleRate(), audio->GetChannels(), name);
}

std::string DescribeAsFfprobe(const std::string& path)
{
    const ProcessResult ffprobe = RunProcess({ReferenceTool("ffprobe"), "-show_streams", "-of", "json", path});
    const auto stream = nlohmann::json::parse(ffprobe.out).at("streams").at(0);
    // ffprobe prints the sample rate as a JSON string but the channel count as a number, hence the
    // two types.
    return fmt::format("{} Hz, {} channels, {}", stream["sample_rate"].get<std::string>(),
                       stream["channels"].get<int>(), stream["channel_layout"].get<std::string>());
}

TEST_F(HEAAC, IsDescribedAsItDecodes)
{
    for (const std::string name : {"source", "copy.mp4", "copy.mkv", "copy.aac", "hierarchical-ps.mp4",
                                   "hierarchical-sbr.mp4", "sync-extension.mp4"})
    {
        for (const Access access : BOTH_WAYS)
        {
            EXPECT_EQ(Describe(Open(Path(name), access)), DescribeAsFfprobe(Path(name))) << name << ", " << access;
        }
    }
    // Pins the reference itself: without it, the parser and ffprobe could agree on the 24 kHz mono
    // core and the loop would still pass.
    EXPECT_EQ(DescribeAsFfprobe(SOURCE), "48000 Hz, 2 channels, stereo");
}

TEST_F(HEAAC, KeepsTheCoresConfiguration)
{
    const auto privateData = [&](const std::string& name) {
        // A missing blob becomes empty bytes, so the comparison fails with a message instead of
        // dereferencing null.
        const auto blob = Open(Path(name))->GetFormatCodec(0)->GetPrivateData();
        return blob ? ToBytes(blob->GetBytes()) : Bytes();
    };
    // The ADTS header of the first frame, and the configuration that the muxers make of it.
    const Bytes adts = ReadFile(Path("copy.aac"));
    EXPECT_EQ(privateData("source"), Bytes(adts.begin(), adts.begin() + 7));
    EXPECT_EQ(privateData("copy.aac"), Bytes(adts.begin(), adts.begin() + 7));
    // In bits this is 00010 0110 0001 000, the first 16 bits of SYNC_EXTENSION. It says nothing of
    // an extension, yet the test above expects 48 kHz stereo of the same file.
    EXPECT_EQ(privateData("copy.mp4"), Hex("13 08"));
    EXPECT_EQ(privateData("copy.mkv"), Hex("13 08"));
    EXPECT_EQ(privateData("hierarchical-ps.mp4"), HIERARCHICAL_PS);
    EXPECT_EQ(privateData("hierarchical-sbr.mp4"), HIERARCHICAL_SBR);
    EXPECT_EQ(privateData("sync-extension.mp4"), SYNC_EXTENSION);
}

} // namespace
} // namespace Ostrel::Test
