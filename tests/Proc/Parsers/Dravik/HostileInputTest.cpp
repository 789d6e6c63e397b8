#include "Containers.h"
#include "support/FakeSource.h"

#include <malloc.h>

#include <future>
#include <thread>

namespace Ostrel::Test {
namespace {

namespace fs = std::filesystem;

/// Between them, these take every road through opening and seeking.
const char* const INPUTS[] = {"clip.mp4",       "clip.webm", "clip.ts",   "clip.avi",  "clip.flv",
                              "compressed.swf", "raw.hevc",  "clip.aac",  "cover.mp3", "still.gif",
                              "no-index.mkv",   "clip.apng", "mpeg1.mpg", "clip.ssa"};

/// Describes, reads, seeks back and reads again. Returns the number of packets.
size_t Exercise(const ParserPtr& parser)
{
    parser->GetFormatFile();
    for (uint32_t stream = 0; stream < parser->GetStreamCount(); ++stream)
        parser->GetFormatCodec(stream);
    const size_t packets = ReadToEnd(*parser).size();
    parser->Seek(parser->GetMainStreamIndex(), 0);
    return packets + ReadToEnd(*parser).size();
}

TEST(HostileSource, ShortReadsAndAnUnknownSizeLoseNothing)
{
    for (const char* name : INPUTS)
    {
        const auto plain = ReadPlainly(Clip(name), Access::Callbacks);
        for (const SourceFlaws& flaws :
             {SourceFlaws{.longestRead = 1}, SourceFlaws{.longestRead = 187}, SourceFlaws{.knowsSize = false}})
        {
            if (!flaws.knowsSize && std::string_view(name) == "clip.apng")
                continue; // its demuxer insists on a size
            SCOPED_TRACE(testing::Message() << name << ", reads of " << flaws.longestRead);
            const auto source = FakeSource::Create(ReadFile(Clip(name)), flaws);
            EXPECT_NO_THROW(EXPECT_EQ(FindLostPackets(*Open(source), plain), ""));
        }
    }
}

// Any other kind of exception fails the test, and so does a leak under the sanitizers.
void ExpectResultOrDocumentedFailure(const Bytes& bytes, const SourceFlaws& flaws)
{
    const auto source = FakeSource::Create(bytes, flaws);
    TrackerLog tracker;
    ParserPtr parser;
    try
    {
        parser = Open(source);
        Exercise(parser);
    }
    catch (const Proc::ParserException& failure)
    {
        const bool isReported = !tracker.Take().empty();
        EXPECT_TRUE(parser || isReported) << GetDescription(failure);
    }
    catch (const Exception& failure)
    {
        EXPECT_TRUE(parser) << GetDescription(failure);
        EXPECT_THAT(GetDescription(failure), testing::StartsWith("Seek error: invalid seek stream index"));
    }
    parser.reset();
    EXPECT_EQ(source->GetRefCount(), 1u);
}

TEST(HostileSource, FailsAtItsNthCall)
{
    for (const char* name : INPUTS)
    {
        const Bytes bytes = ReadFile(Clip(name));
        const auto sound = FakeSource::Create(bytes);
        Exercise(Open(sound));
        for (size_t call = 1; call <= sound->GetCallCount(); ++call)
        {
            SCOPED_TRACE(testing::Message() << name << ", call " << call);
            ExpectResultOrDocumentedFailure(bytes, {.firstFailingCall = call});
            ExpectResultOrDocumentedFailure(bytes, {.firstFailingCall = call, .lastFailingCall = call});
        }
    }
}

TEST(Resources, AThousandOpensLeaveNothingBehind)
{
    const TemporaryFolderOverride temporary;
    const auto openAndClose = [](int rounds) {
        for (int round = 0; round < rounds; ++round)
        {
            const Access access = BOTH_WAYS[round % 2];
            for (const char* name : {"bt709.mp4", "utf16le.srt", "orientation-6.jpg", "still.gif"})
                Exercise(Open(Clip(name), access));
            EXPECT_THROW(Open(Clip("drm.m4p"), access), Proc::ParserException);
        }
    };
    const auto countDescriptors = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), {}); };

    // The allocator counts the freed blocks that it keeps for a thread as used, until that thread ends.
    std::thread(openAndClose, 20).join(); // fills the caches of the libraries
    const auto descriptors = countDescriptors();
    const size_t memory = mallinfo2().uordblks;
    std::thread(openAndClose, 200).join();

    EXPECT_EQ(countDescriptors(), descriptors);
    EXPECT_TRUE(temporary.IsEmpty());
    // The smallest leak would cost 32 bytes an open. A sanitizer's allocator is not counted here, but checks itself.
    EXPECT_LT(mallinfo2().uordblks, memory + 16'000);
}

TEST(Threads, EightParsersWorkSideBySide)
{
    const auto work = [] {
        std::vector<size_t> packets;
        for (const Access access : BOTH_WAYS)
        {
            for (const char* name : INPUTS)
                packets.push_back(Exercise(Open(Clip(name), access)));
            for (const char* name : {"orientation-6.jpg", "utf16le.srt", "cp1251.srt", "tags.flac"})
                packets.push_back(Exercise(Open(Clip(name), access)));
            EXPECT_THROW(Open(Clip("drm.m4p"), access), Proc::ParserException);
        }
        return packets;
    };

    // The threads come first, so that they race for whatever is built on first use.
    std::vector<std::future<std::vector<size_t>>> threads(8);
    for (auto& thread : threads)
        thread = std::async(std::launch::async, work);
    const std::vector<size_t> alone = work();
    for (auto& thread : threads)
        EXPECT_EQ(thread.get(), alone);
}

} // namespace
} // namespace Ostrel::Test
