/*
 * Plays the test disc through the layers above the parser: a queue that shares out packets among
 * stream readers, and a deinterlacing source that turns a position into one picture. Readers of
 * one queue share its parser, so a seek through one of them moves the other too.
 */
#include "Pictures.h"

#include <gtest/gtest.h>

namespace Ostrel::Test {
namespace {

TEST(DemuxerQueue, KeepsPacketsOnlyForStreamsThatAreRead)
{
    const auto reader = Proc::StreamReader::Create(Proc::DemuxerQueue::Create(Open(TitlePath(DiscFolder(), 1))));
    const auto video = reader->GetStream(0);
    const auto readVideo = [&] {
        for (int count = 0; count < 100; ++count)
        {
            const auto packet = video->ReadPacket();
            ASSERT_TRUE(packet);
            ASSERT_EQ(packet->GetStreamIndex(), 0);
        }
    };

    readVideo();
    const auto audio = reader->GetStream(1);
    readVideo();
    // The first 100 pictures, 4 s at 25 a second, were read before the audio had a reader, so
    // their sound was not kept and the audio begins near 4 s instead of 0.
    EXPECT_NEAR(audio->ReadPacket()->GetPts(), 4'000'000, 700'000);

    video->Seek(0);
    EXPECT_NEAR(audio->ReadPacket()->GetPts(), 0, 10'000);

    EXPECT_EQ(RaisedMessage([&] { reader->GetStream(1); }), "The stream has a reader already");
    EXPECT_EQ(RaisedMessage([&] { reader->GetStream(-1); }), "No such stream");
    EXPECT_EQ(RaisedMessage([&] { Proc::DecoderFactory::Create()->CreateDecoder(audio, ""); }),
              "No video decoder for the stream");
}

TEST(FrameSource, GivesTheCleanPictureOfAnyPosition)
{
    for (const AuthoredTitle& title : AUTHORED_TITLES)
    {
        const auto source = Proc::ProcessingFactory::Create()->CreateDeinterlacer(
            CreateDecoder(Open(TitlePath(DiscFolder(), title.number))), {}, Proc::ImplNames::DEFAULT);
        const auto pictureAt = [&](int64_t position) {
            int64_t reached = 0;
            source->Seek(position, reached);
            source->Update();
            EXPECT_FALSE(source->GetCurrentFrame()->GetAVFrame()->flags & AV_FRAME_FLAG_INTERLACED);
            return PictureNumber(*source->GetCurrentFrame());
        };

        // A step that shares no factor with the length of a group of pictures meets all their kinds.
        for (int picture = title.pictureCount - 1; picture >= 0; picture -= 19)
            EXPECT_EQ(pictureAt(title.TimeOf(picture) + 1000), picture) << "title " << title.number;
        // Positions outside the title are pulled to its first or last picture.
        EXPECT_EQ(pictureAt(-5), 0);
        EXPECT_EQ(pictureAt(INT64_MAX), title.pictureCount - 1);
    }
}

} // namespace
} // namespace Ostrel::Test
