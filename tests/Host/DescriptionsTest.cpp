/*
 * Checks how descriptions of pictures and sound are taken over from files and from FFmpeg:
 * orientation as a display matrix, colour code points and channel layouts. The values come from
 * outside, so besides the usual cases the tests feed reserved, missing and extreme ones, which
 * must end in a defined default or limit.
 */
#include "Host/Conf/FormatCodec.h"
#include "Host/FFmpeg/CodecUtils.h"
#include "Host/Proc/ImageMetadata.h"
#include "support/Support.h"

#include <gtest/gtest.h>

namespace Ostrel::Test {
namespace {

using namespace Conf;
using Proc::IImageMetadata;
using Point = std::pair<int, int>;

// Yields an empty property when the file has no such tag or can't be read.
Core::Property OrientationTag(const std::string& path)
{
    return Proc::ImageMetadata::Create(path)->GetTag(IImageMetadata::EXIF, IImageMetadata::BLOCK_IMAGE,
                                                     IImageMetadata::TAG_ORIENTATION);
}

// Maps a point as a row vector times the matrix. The values have 16 fractional bits, so the shift
// leaves whole pixels; u, v and w are not needed for this.
Point Show(const DisplayMatrix& matrix, int p, int q)
{
    const auto [a, b, u, c, d, v, x, y, w] = matrix.GetValues();
    return {(a * p + c * q + x) >> 16, (b * p + d * q + y) >> 16};
}

// EXIF names the side on which the first row belongs, and that of the first column.
TEST(DisplayMatrix, PutsTheFirstRowWhereTheExifOrientationSays)
{
    // The points are the images of the first row's two ends, (0, 0) and (32, 0), for a picture of
    // 32 x 24. With orientation 6 the row runs down the right edge, from (24, 0) to (24, 32), and
    // the shown picture is 24 x 32.
    const struct
    {
        int orientation;
        Point rowStart;
        Point rowEnd;
    } cases[] = {
        {1, {0, 0}, {32, 0}}, {2, {32, 0}, {0, 0}},   {3, {32, 24}, {0, 24}}, {4, {0, 24}, {32, 24}},
        {5, {0, 0}, {0, 32}}, {6, {24, 0}, {24, 32}}, {7, {24, 32}, {24, 0}}, {8, {0, 32}, {0, 0}},
    };
    for (const auto& [orientation, rowStart, rowEnd] : cases)
    {
        SCOPED_TRACE(orientation);
        const auto tag = OrientationTag(Fixture("containers/orientation-" + std::to_string(orientation) + ".jpg"));
        DisplayMatrix matrix(ImageOrientation{tag[IImageMetadata::VALUE].GetInt64()});
        EXPECT_TRUE(matrix.IsValidMatrix());
        // Turning or mirroring alone leaves parts of the picture at negative coordinates; the
        // translation, which depends on its size, moves them back to start at zero.
        matrix.CorrectTranslation({.width = 32, .height = 24});
        EXPECT_EQ(Show(matrix, 0, 0), rowStart);
        EXPECT_EQ(Show(matrix, 32, 0), rowEnd);
    }
}

TEST(DisplayMatrix, SurvivesWhateverAFileHolds)
{
    // EXIF knows the orientations 1 to 8; any other gives the default matrix.
    EXPECT_EQ(DisplayMatrix(ImageOrientation{9}), DisplayMatrix());
    EXPECT_FALSE(DisplayMatrix(DisplayMatrix::Values{}).IsValidMatrix());

    // Both factors that make up x are -2^31. With sides of 2^32 - 1 the translation needed is near
    // 2^64, too much even for 64 signed bits, so it must stop at the largest 32-bit value rather
    // than wrap round.
    DisplayMatrix extreme({INT32_MIN, INT32_MAX, 0, INT32_MIN, INT32_MIN, 0, 0, 0, 0});
    EXPECT_TRUE(extreme.IsValidMatrix());
    extreme.CorrectTranslation({.width = UINT32_MAX, .height = UINT32_MAX});
    EXPECT_EQ(extreme.GetValues()[6], INT32_MAX);
}

TEST(ImageMetadata, AFileWithoutExifHasNoTags)
{
    for (const std::string& path :
         {Fixture("containers/still.jpg"), Fixture("containers/clip.wav"), std::string("/no/such.jpg"), std::string()})
        EXPECT_TRUE(OrientationTag(path).IsEmpty()) << path;
}

TEST(ColorSpace, ReservedCodePointsBecomeUnspecified)
{
    const auto validate = [](uint32_t primaries, uint32_t transfer, uint32_t matrix) {
        return Proc::ValidateColorSpace(ColorSpace::FromCodePoints(primaries, transfer, matrix));
    };
    EXPECT_EQ(validate(22, 18, 0), ColorSpace::FromCodePoints(22, 18, 0));
    // Each number is judged by itself: 0 and 3 become 2, the code for unspecified, while the valid
    // 16 between them stays.
    EXPECT_EQ(validate(0, 16, 3), ColorSpace::FromCodePoints(2, 16, 2));
    EXPECT_EQ(validate(9, 3, 9), ColorSpace::FromCodePoints(9, 2, 9));
    // With all three replaced, the result equals a default colour space.
    EXPECT_EQ(validate(13, 19, 255), ColorSpace());
}

TEST(ChannelLayout, EveryLayoutKeepsItsNumberOfChannels)
{
    // Takes the layout through the conversion and a codec description, and returns the number of
    // channels that comes out.
    const auto channels = [](const AVChannelLayout& layout) {
        const auto audio = IFormatCodecAudio::Create();
        audio->SetChannelLayout(Proc::OstrelFromAVChannelLayout(layout));
        return static_cast<int>(audio->GetChannels());
    };
    // FFmpeg keeps its place in this pointer; it must start as null, and a null layout ends the
    // list.
    void* cursor = nullptr;
    while (const AVChannelLayout* layout = av_channel_layout_standard(&cursor))
        EXPECT_EQ(channels(*layout), layout->nb_channels) << "mask " << layout->u.mask;
    // Includes 0, for which the count must stay 0 as well.
    for (int count = 0; count <= 16; ++count)
        EXPECT_EQ(channels(Proc::DefaultAVChannelLayout(count)), count);
}

} // namespace
} // namespace Ostrel::Test
