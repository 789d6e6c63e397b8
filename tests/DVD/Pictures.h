#pragma once

// What recipes/dvd.sh has authored.

#include "Host/Decoding/Deinterlacer.h"
#include "support/Discs.h"
#include "support/Plugin.h"

namespace Ostrel::Test {

struct AuthoredTitle
{
    int number;
    int pictureCount;
    AVRational frameRate;

    int64_t TimeOf(int picture) const { return av_rescale_q(picture, av_inv_q(frameRate), {1, AV_TIME_BASE}); }
    int64_t Duration() const { return TimeOf(pictureCount); }
};

constexpr AuthoredTitle AUTHORED_TITLES[] = {{1, 500, {25, 1}}, {2, 600, {25, 1}}, {3, 240, {30000, 1001}}};

/// The number that the twelve bars of a row of pixels spell; -1 when a bar is neither black nor white.
inline int ReadBars(const uint8_t* row, size_t width, size_t bytesPerPixel)
{
    constexpr size_t BARS = 12;
    constexpr size_t SAMPLES = 16; // to see through the noise of title 2

    int number = 0;
    for (size_t bar = 0; bar < BARS; ++bar)
    {
        size_t sum = 0;
        for (size_t x = 0; x < SAMPLES; ++x)
            sum += row[(bar * width / BARS + 6 + x) * bytesPerPixel];
        if (sum > 64 * SAMPLES && sum < 192 * SAMPLES)
            return -1;
        number |= (sum > 128 * SAMPLES ? 1 : 0) << bar;
    }
    return number;
}

/// -1 for a picture that is not clean: its rows disagree.
inline int PictureNumber(const Proc::Frame& frame)
{
    const AVFrame& picture = *frame.GetAVFrame();
    const int number = ReadBars(picture.data[0], picture.width, 1);
    for (ptrdiff_t y = 1; y < picture.height; y += 7)
    {
        if (ReadBars(picture.data[0] + y * picture.linesize[0], picture.width, 1) != number)
            return -1;
    }
    return number;
}

/// Decodes the parser's main stream from where it stands.
inline boost::intrusive_ptr<Proc::IDecoder> CreateDecoder(const ParserPtr& parser)
{
    const auto reader = Proc::StreamReader::Create(Proc::DemuxerQueue::Create(parser));
    return Proc::DecoderFactory::Create()->CreateDecoder(reader->GetStream(parser->GetMainStreamIndex()), "");
}

inline boost::intrusive_ptr<Proc::IDVDReader> OpenReader(const std::string& disc)
{
    return Plugin().GetDVDReaderFactory()(disc, Proc::DecoderFactory::Create(), Proc::ProcessingFactory::Create());
}

} // namespace Ostrel::Test
