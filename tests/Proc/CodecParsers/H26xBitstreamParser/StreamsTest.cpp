// Records and converted packets, with FFmpeg's muxer and decoders as the judges.

#include "Host/FFmpeg/SafeTypes.h"
#include "Host/Proc/BlobFF.h"
#include "Host/Proc/DataPacket.h"
#include "Proc/CodecParsers/H26xBitstreamParser.h"
#include "support/Support.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/adler32.h>
}

namespace Ostrel::Proc::CodecParsers {
namespace {

using namespace Test;
using Packets = std::vector<boost::intrusive_ptr<IDataPacket>>;

/// The codec private data and the packets of a file with one stream. Each packet gets side data.
std::pair<Bytes, Packets> Demux(const std::string& path)
{
    SafeFormatContextInput input;
    input.Alloc();
    input.OpenFile(path, nullptr, {});
    const AVCodecParameters& codec = *input.Get()->streams[0]->codecpar;

    Packets packets;
    // The wrapper takes ownership of the packet, so each pass allocates a fresh one. The byte of
    // side data is the packet's index, which lets a later comparison notice lost or swapped side
    // data. End of file and a read error both end the loop.
    for (auto packet = CreatePacket(0); av_read_frame(input.Get(), packet.get()) >= 0; packet = CreatePacket(0))
    {
        *av_packet_new_side_data(packet.get(), AV_PKT_DATA_AFD, 1) = packets.size();
        // Read before the move, because the order in which arguments are initialised is not fixed.
        // The wrapper gets ten times the inner values, so a pts of 512 becomes 5120 and a mix-up
        // of the two levels shows in Properties.
        const int64_t pts = packet->pts;
        const int64_t dts = packet->dts;
        packets.push_back(DataPacketFF::Create(std::move(packet), MediaType::Video, 10 * pts, 10 * dts, 400));
    }
    return {Bytes(codec.extradata, codec.extradata + codec.extradata_size), packets};
}

Bytes RecordFromMuxer(const std::string& stream)
{
    // The units are copied into an MP4 without encoding, and its demuxer hands back the
    // configuration record as extradata.
    const TempFolder folder;
    const auto muxed = RunProcess({ReferenceTool("ffmpeg"), "-i", stream, "-c", "copy", folder / "out.mp4"});
    EXPECT_EQ(muxed.status, 0) << muxed.err;
    return Demux(folder / "out.mp4").first;
}

TEST(ConfigurationRecords, AVCCIsTheMuxers)
{
    for (const auto& [name, extensionSize] : {std::pair("framing/baseline.264", 0), {"framing/high422.264", 4}})
    {
        // The muxer adds the chroma format and the bit depths of the High profiles.
        Bytes expected = RecordFromMuxer(Fixture(name));
        // Our record comes without those trailing bytes: 4 are cut for the High profile, none for
        // Baseline.
        expected.resize(expected.size() - extensionSize);
        EXPECT_EQ(ToBytes(H264Parser::CreateFromAnnexBNalus(ReadFile(Fixture(name)))->GetBlob()->GetBytes()), expected)
            << name;
    }
}

TEST(ConfigurationRecords, HVCCIsTheMuxers)
{
    // The two low bits of byte 15 hold the parallelism type, where 0 means unknown: 0xFD becomes
    // 0xFC. at() throws on a record that is too short, such as an empty one.
    const auto withUnknownParallelism = [](Bytes record) {
        record.at(15) &= ~3;
        return record;
    };
    for (const char* name : {"framing/main.265", "framing/rext.265", "framing/layers.265"})
    {
        const auto parser = HEVCParser::CreateFromAnnexBNalus(ReadFile(Fixture(name)));
        EXPECT_EQ(ToBytes(parser->GetBlob()->GetBytes()), withUnknownParallelism(RecordFromMuxer(Fixture(name))))
            << name;
    }

    // Units read from a finished record and written again have to give the same bytes, apart from
    // the parallelism bits.
    const Bytes withSEI = ReadFile(Fixture("framing/hevc.record"));
    EXPECT_EQ(ToBytes(NalusToHVCC(ReadHVCC(withSEI).nalus, 4)->GetBytes()), withUnknownParallelism(withSEI));
}

/// The time and a checksum of the luma of each decoded frame.
std::vector<std::pair<int64_t, uint32_t>> Decode(AVCodecID id, Nalu extradata, const Packets& packets)
{
    const AVCodec* codec = avcodec_find_decoder(id);
    const std::shared_ptr<AVCodecContext> decoder(avcodec_alloc_context3(codec),
                                                  [](auto* p) { avcodec_free_context(&p); });
    const std::shared_ptr<AVFrame> frame(av_frame_alloc(), [](auto* p) { av_frame_free(&p); });
    // Makes the decoder report errors that it could otherwise conceal, so a damaged conversion
    // does not pass as a decoded frame.
    decoder->err_recognition = AV_EF_EXPLODE;
    // The context frees this buffer, so it has to come from FFmpeg's allocator, and the decoder
    // may read beyond the data into the zeroed padding. It must be in place before avcodec_open2,
    // which reads it.
    decoder->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    decoder->extradata_size = extradata.size();
    std::ranges::copy(extradata, decoder->extradata);
    EXPECT_EQ(avcodec_open2(decoder.get(), codec, nullptr), 0);

    std::vector<std::pair<int64_t, uint32_t>> frames;
    // One pass more than there are packets: the last sends null, which makes the decoder give out
    // the frames it still holds. Taking frames until none is ready keeps the next send from being
    // turned away.
    for (size_t i = 0; i <= packets.size(); ++i)
    {
        EXPECT_EQ(avcodec_send_packet(decoder.get(), i < packets.size() ? packets[i]->GetAVPacket() : nullptr), 0);
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0)
        {
            // Rows may be padded, so the checksum covers width bytes of each and skips the rest of
            // linesize.
            AVAdler checksum = 1;
            for (ptrdiff_t row = 0; row < frame->height; ++row)
                checksum = av_adler32_update(checksum, frame->data[0] + row * frame->linesize[0], frame->width);
            frames.emplace_back(frame->pts, checksum);
        }
    }
    return frames;
}

auto Properties(const IDataPacket& packet)
{
    const AVPacket& inner = *packet.GetAVPacket();
    const uint8_t* sideData = av_packet_get_side_data(&inner, AV_PKT_DATA_AFD, nullptr);
    // -1 tells missing side data from that of the first packet, which is 0.
    return std::tuple(packet.GetMediaType(), packet.GetPts(), packet.GetDts(), packet.GetDuration(), inner.pts,
                      inner.dts, inner.duration, inner.flags, sideData ? *sideData : -1);
}

struct H264
{
    using Parser = H264Parser;
    static constexpr AVCodecID ID = AV_CODEC_ID_H264;
    static constexpr const char* FILE = "framing/h264.mp4";
};

struct HEVC
{
    using Parser = HEVCParser;
    static constexpr AVCodecID ID = AV_CODEC_ID_HEVC;
    static constexpr const char* FILE = "framing/hevc.mp4";
};

template <class Codec>
class PacketConversion : public testing::Test
{
protected:
    using Parser = typename Codec::Parser;

    struct Stream
    {
        std::shared_ptr<Parser> configuration;
        Packets packets;
    };

    PacketConversion()
    {
        const auto [record, packets] = Demux(Fixture(Codec::FILE));
        m_original = {Parser::CreateFromCodecConfiguration(BlobFF::Create(record)), packets};
    }

    /// A length size of 0 stands for Annex B.
    Stream Convert(const Stream& source, uint8_t lengthSize, const NaluFilter& filter = {}) const
    {
        // The new configuration takes its parameter sets from the original, whatever the source
        // is. The source's own configuration tells how its packets are framed.
        Parser& original = *m_original.configuration;
        Stream result;
        result.configuration =
            lengthSize == 0
                ? std::static_pointer_cast<Parser>(original.ConvertToAnnexB())
                : Parser::CreateFromMP4Nalus(NalusToMP4(original.GetNalus(), lengthSize)->GetBytes(), lengthSize);
        for (const auto& packet : source.packets)
        {
            result.packets.push_back(
                ConvertPacketFromSourceToDestinationFormat(packet, source.configuration, result.configuration, filter));
        }
        return result;
    }

    /// An Annex B stream has to do without its configuration.
    static auto Frames(const Stream& stream)
    {
        const Parser& configuration = *stream.configuration;
        return Decode(Codec::ID, configuration.IsAnnexB() ? Nalu() : configuration.GetBlob()->GetBytes(),
                      stream.packets);
    }

    Stream m_original;
};

using Codecs = testing::Types<H264, HEVC>;
TYPED_TEST_SUITE(PacketConversion, Codecs, );

TYPED_TEST(PacketConversion, KeepsFramesAndPropertiesFromEachFramingToEach)
{
    const auto frames = this->Frames(this->m_original);
    // Fatal, since two empty lists would compare equal below.
    ASSERT_EQ(frames.size(), 12);

    // An identical copy goes to the builder, so the units are written anew and still have to give
    // the same frames.
    const NaluFilter replaceAll = [](Nalu nalu, H26xBitstreamBuilder* builder) {
        builder->AppendNALU(nalu);
        return KEEP_NALU;
    };
    for (const NaluFilter& filter : {NaluFilter(), replaceAll})
    {
        for (const int from : {0, 2, 3, 4})
        {
            for (const int to : {0, 2, 3, 4})
            {
                SCOPED_TRACE(testing::Message() << from << " to " << to << (filter ? ", filtered" : ""));
                // The first conversion makes the source framing, the second is the one under test.
                // Four framings on either side and two filters make 32 runs.
                const auto converted = this->Convert(this->Convert(this->m_original, from), to, filter);
                EXPECT_EQ(this->Frames(converted), frames);
                for (size_t i = 0; i < converted.packets.size(); ++i)
                    EXPECT_EQ(Properties(*converted.packets[i]), Properties(*this->m_original.packets[i]));
            }
        }
    }
}

TYPED_TEST(PacketConversion, ReturnsAPacketThatNeedsNoChange)
{
    const NaluFilter keepAll = [](Nalu, auto*) { return KEEP_NALU; };
    for (const int lengthSize : {0, 2, 4})
    {
        const auto stream = this->Convert(this->m_original, lengthSize);
        // Packets compare by pointer, so the same objects must come back, not equal copies.
        // Convert makes a new configuration object each time, so the framing has to decide, not
        // the object's identity.
        EXPECT_EQ(this->Convert(stream, lengthSize).packets, stream.packets);
        EXPECT_EQ(this->Convert(stream, lengthSize, keepAll).packets, stream.packets);
    }
}

TYPED_TEST(PacketConversion, GivesAnnexBKeyFramesTheirParameterSets)
{
    // The filter drops the parameter sets and everything else, and the next conversion brings them back.
    const auto emptied = this->Convert(this->Convert(this->m_original, 0), 0, [](Nalu, auto*) { return DROP_NALU; });
    const auto completed = this->Convert(emptied, 0);
    const Bytes parameterSets = ToBytes(completed.configuration->GetBlob()->GetBytes());
    // Packets 0 and 6 are expected to be key frames. With their units gone, nothing in the payload
    // marks them as such, yet they get the parameter sets and the others stay empty.
    for (size_t i = 0; i < completed.packets.size(); ++i)
    {
        EXPECT_EQ(emptied.packets[i]->GetPayload()->GetSize(), 0);
        EXPECT_EQ(ToBytes(completed.packets[i]->GetPayload()->GetBytes()), i % 6 == 0 ? parameterSets : Bytes());
    }

    // A parser that was given no parameter sets has none to put into a key frame, so the
    // conversion raises.
    const auto packetParser = std::make_shared<typename TestFixture::Parser>(false);
    EXPECT_EQ(RaisedMessage([&] {
                  ConvertPacketFromSourceToDestinationFormat(emptied.packets[0], emptied.configuration, packetParser,
                                                             {});
              }),
              "Codec configuration is not available");
}

} // namespace
} // namespace Ostrel::Proc::CodecParsers
