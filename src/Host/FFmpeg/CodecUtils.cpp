/*
 * Translates between FFmpeg's codec, sample, channel, pixel and stream descriptions and the
 * program's own. The functions keep no state and can be called in any order. Numbers from outside
 * are checked against FFmpeg's ranges before they become enum values, and most lookups answer an
 * unknown value with a neutral result instead of raising. Channel layouts go both ways through one
 * table, with a bare channel count for those that it doesn't name.
 */
#include "Host/FFmpeg/CodecUtils.h"

#include "Host/Core/Exception.h"
#include "Host/Proc/ImplInfo.h"

#include <boost/endian/conversion.hpp>

#include <algorithm>
#include <array>
#include <bit>

namespace Ostrel {

// FFmpeg returns a name for unknown IDs too, so the result doesn't show whether the codec exists;
// IsCodecIdKnown does.
std::string CodecIDToTextID(AVCodecID codec)
{
    return avcodec_get_name(codec);
}

bool IsCodecIdKnown(AVCodecID codec)
{
    return avcodec_descriptor_get(codec) != nullptr;
}

namespace Proc {
namespace {

/// FFmpeg's channel masks, indexed by ChannelLayout.
constexpr auto NAMED_LAYOUTS = std::to_array<uint64_t>({
    0,
    AV_CH_LAYOUT_MONO,
    AV_CH_LAYOUT_STEREO,
    AV_CH_LAYOUT_2POINT1,
    AV_CH_LAYOUT_2_1,
    AV_CH_LAYOUT_SURROUND,
    AV_CH_LAYOUT_3POINT1,
    AV_CH_LAYOUT_4POINT0,
    AV_CH_LAYOUT_4POINT1,
    AV_CH_LAYOUT_2_2,
    AV_CH_LAYOUT_QUAD,
    AV_CH_LAYOUT_5POINT0,
    AV_CH_LAYOUT_5POINT1,
    AV_CH_LAYOUT_5POINT0_BACK,
    AV_CH_LAYOUT_5POINT1_BACK,
    AV_CH_LAYOUT_6POINT0,
    AV_CH_LAYOUT_6POINT0_FRONT,
    AV_CH_LAYOUT_HEXAGONAL,
    AV_CH_LAYOUT_6POINT1,
    AV_CH_LAYOUT_6POINT1_BACK,
    AV_CH_LAYOUT_6POINT1_FRONT,
    AV_CH_LAYOUT_7POINT0,
    AV_CH_LAYOUT_7POINT0_FRONT,
    AV_CH_LAYOUT_7POINT1,
    AV_CH_LAYOUT_7POINT1_WIDE,
    AV_CH_LAYOUT_7POINT1_WIDE_BACK,
    AV_CH_LAYOUT_OCTAGONAL,
    AV_CH_LAYOUT_HEXADECAGONAL,
    AV_CH_LAYOUT_STEREO_DOWNMIX,
});
// Catches an entry missing from the table, but not two that are swapped: the order has to follow
// ChannelLayout by hand.
static_assert(NAMED_LAYOUTS.size() == static_cast<size_t>(ChannelLayout::StereoDownmix) + 1);

// Values from here on carry a channel count: DISCRETE + 6 is six channels with no known places.
constexpr auto DISCRETE = static_cast<uint32_t>(ChannelLayout::Discrete);

} // namespace

bool IsTextSubtitle(AVCodecID codec)
{
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec);
    return descriptor && (descriptor->props & AV_CODEC_PROP_TEXT_SUB);
}

// Null both for a codec without a decoder and for the name of another implementation.
const AVCodec* FindDecoder(AVCodecID codec, const std::string& implName)
{
    const bool ours = implName.empty() || implName == ImplNames::FFMPEG || implName == ImplNames::DEFAULT;
    return ours ? avcodec_find_decoder(codec) : nullptr;
}

SampleFormat SampleFormatOstrelFromFFMPEG(int format)
{
    // The numbers carry over unchanged, so SampleFormat has to count as AVSampleFormat does.
    return format >= 0 && format < AV_SAMPLE_FMT_NB ? SampleFormat{format} : SampleFormat::None;
}

AVChannelLayout DefaultAVChannelLayout(int channels)
{
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    return layout;
}

AVChannelLayout AVChannelLayoutFromOstrel(ChannelLayout layout)
{
    const auto value = static_cast<uint32_t>(layout);
    AVChannelLayout result{};
    // Only the count is set; the zeroed order means AV_CHANNEL_ORDER_UNSPEC. A value that is
    // neither discrete nor in the table leaves a layout of 0 channels.
    if (value >= DISCRETE)
        result.nb_channels = static_cast<int>(value - DISCRETE);
    else if (value > 0 && value < NAMED_LAYOUTS.size())
        av_channel_layout_from_mask(&result, NAMED_LAYOUTS[value]);
    return result;
}

ChannelLayout OstrelFromAVChannelLayout(const AVChannelLayout& layout)
{
    if (layout.nb_channels <= 0)
        return ChannelLayout::Unknown;
    // A mask counts only if it has one bit per channel. One that contradicts the count, or has no
    // name, falls through to the discrete form, which keeps the count and loses the places.
    if (layout.order == AV_CHANNEL_ORDER_NATIVE && std::popcount(layout.u.mask) == layout.nb_channels)
    {
        // The index in the table is the ChannelLayout value: AV_CH_LAYOUT_2POINT1 is found at 3.
        // The 0 at the front can't match, as the mask has at least one bit here.
        if (const auto* named = std::ranges::find(NAMED_LAYOUTS, layout.u.mask); named != NAMED_LAYOUTS.end())
            return static_cast<ChannelLayout>(named - NAMED_LAYOUTS.begin());
    }
    // A plain WAV file states a count only, and means mono or stereo by it.
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC && layout.nb_channels <= 2)
        return layout.nb_channels == 1 ? ChannelLayout::Mono : ChannelLayout::Stereo;
    return ChannelLayout{DISCRETE + layout.nb_channels};
}

AVPixelFormat PixelFormatFromNumber(int number)
{
    return number >= 0 && number < AV_PIX_FMT_NB ? static_cast<AVPixelFormat>(number) : AV_PIX_FMT_NONE;
}

const AVPixFmtDescriptor* GetPixelFormatDescription(AVPixelFormat format)
{
    return av_pix_fmt_desc_get(format);
}

// Components that the format doesn't have are 0 deep and don't affect the maximum. RGB565, with
// depths of 5, 6 and 5, gives 6.
int GetPixelChannelMaximalBits(const AVPixFmtDescriptor& description)
{
    return std::ranges::max(description.comp, {}, &AVComponentDescriptor::depth).depth;
}

// Computed where each sample has a fixed size: 48000 Hz, 2 channels and 16 bits give 1,536,000
// bits per second. Compressed codecs report 0 bits per sample and fall back on the stated rate, as
// do implausible parameters. The limit on samples per second also keeps the last product within 64
// bits.
int64_t GetAudioBitrate(const AVCodecParameters* parameters)
{
    const int sampleBits = av_get_exact_bits_per_sample(parameters->codec_id);
    const int64_t samplesPerSecond = int64_t{parameters->sample_rate} * parameters->ch_layout.nb_channels;
    const bool isPlausible = samplesPerSecond > 0 && samplesPerSecond <= INT32_MAX;
    return sampleBits > 0 && isPlausible ? samplesPerSecond * sampleBits : parameters->bit_rate;
}

void GetStreamAspect(const AVStream* stream, int64_t& num, int64_t& den)
{
    // The cast is needed because FFmpeg's function takes a pointer to non-const.
    const AVRational aspect = av_guess_sample_aspect_ratio(nullptr, const_cast<AVStream*>(stream), nullptr);
    // An unknown aspect comes as 0 in one of the parts. It is replaced by square pixels, 1:1, so
    // `den` is always positive.
    const bool isKnown = aspect.num > 0 && aspect.den > 0;
    num = isKnown ? aspect.num : 1;
    den = isKnown ? aspect.den : 1;
}

bool GetFrameCroppingFromCodecParameters(FrameCropping& cropping, const AVCodecParameters* parameters)
{
    const AVPacketSideData* entry = av_packet_side_data_get(parameters->coded_side_data, parameters->nb_coded_side_data,
                                                            AV_PKT_DATA_FRAME_CROPPING);
    // `cropping` is left as it was when there is no entry or it is too short for four numbers.
    if (!entry || entry->size < 4 * sizeof(uint32_t))
        return false;
    const auto field = [&](size_t index) {
        // Read byte by byte in little-endian order, whatever the host's order and the data's
        // alignment: field(2) takes bytes 8 to 11.
        return boost::endian::load_little_u32(entry->data + index * sizeof(uint32_t));
    };
    cropping = {.top = field(0), .bottom = field(1), .left = field(2), .right = field(3)};
    return true;
}

// The parameters own the copy, and FFmpeg frees it with them, so it must come from FFmpeg's
// allocator.
void SetExtradata(AVCodecParameters* parameters, const boost::intrusive_ptr<IBlob>& blob)
{
    const size_t size = blob->GetSize();
    auto* copy = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!copy)
        RaiseOutOfMemory("Can't allocate extradata", size);
    std::ranges::copy(blob->GetBytes(), copy);
    // Freed only after the copy is complete, so the parameters keep their old extradata when the
    // allocation fails.
    av_free(parameters->extradata);
    parameters->extradata = copy;
    parameters->extradata_size = static_cast<int>(size);
}

} // namespace Proc
} // namespace Ostrel
