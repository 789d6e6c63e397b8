#include "Proc/Parsers/Dravik/Dravik.h"
#include "support/Plugin.h"
#include "support/Support.h"

#include <gmock/gmock.h>

namespace Ostrel::Test {
namespace {

// No interface leads to this report, so the test links the parser.
TEST(ReportFileOpened, NamesTheFileItsFormatAndCodecsThatNobodyAskedForYet)
{
    const std::string path = Fixture("containers/clip.mp4");
    const ParserPtr parser = Proc::Dravik::Create(Proc::CreatePathSource(path), {}, nullptr);
    TrackerLog tracker;
    dynamic_cast<Proc::Dravik&>(*parser).ReportFileOpened();
    EXPECT_THAT(tracker.Take(),
                testing::ElementsAre("file_open|filename=" + path + "|format_opened=mp4|streams_found=h264;aac;"));
}

} // namespace
} // namespace Ostrel::Test
