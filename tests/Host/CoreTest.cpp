/*
 * Checks the basic building blocks of the host: exceptions and the details they carry, reference
 * counting, the property tree, bit-wise input and output, paths and files. Each test stands alone;
 * those that touch the disk work in a temporary folder of their own.
 */
#include "Host/Core/BitIO.h"
#include "Host/Core/Files.h"
#include "Host/Core/Property.h"
#include "Host/Core/RefCount.h"
#include "Host/Proc/Errors.h"
#include "support/Support.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace Ostrel::Test {
namespace {

using testing::HasSubstr;
namespace fs = std::filesystem;

// The caller's literal is converted to a Message at the call, before this function is entered.
// That is what lets the exception name the caller's place although it is raised in here.
void RequirePositive(int value, const Message& message)
{
    if (value <= 0)
        Raise<Proc::ParserException>(message, TagFilename("a.mp4"), Proc::TagStreamIndex(3));
}

TEST(Exceptions, AHelperRaisesFromItsCallersPlace)
{
    // Must give the line of the call to RequirePositive, three lines below. Adding or removing a
    // line between the two breaks the last expectation of this test.
    const int line = __LINE__ + 3;
    try
    {
        RequirePositive(0, "not positive");
        FAIL();
    }
    catch (const Proc::ProcException& exception)
    {
        EXPECT_EQ(GetDescription(exception), "not positive");
        // The text travels as an attached detail, so what() stays that of a plain std::exception.
        EXPECT_STREQ(exception.what(), std::exception().what());
        EXPECT_EQ(*boost::get_error_info<TagFilename>(exception), "a.mp4");
        EXPECT_EQ(*boost::get_error_info<Proc::TagStreamIndex>(exception), 3u);
        EXPECT_THAT(*boost::get_error_info<TagCallStack>(exception), HasSubstr("\n#2 "));
        EXPECT_THAT(*boost::get_error_info<boost::throw_file>(exception), HasSubstr("CoreTest.cpp"));
        EXPECT_STREQ(*boost::get_error_info<boost::throw_function>(exception), "TestBody");
        EXPECT_EQ(*boost::get_error_info<boost::throw_line>(exception), line);
    }
}

TEST(Exceptions, OutOfMemoryCarriesItsMessageAndSizeItself)
{
    try
    {
        RaiseOutOfMemory("no room", 4096);
    }
    catch (const Core::MemoryException& exception)
    {
        EXPECT_EQ(GetDescription(exception), "no room");
        EXPECT_EQ(exception.GetRequestedSize(), 4096u);
        // Description and size are members of this exception, so no description is attached; the
        // call stack still is.
        EXPECT_FALSE(boost::get_error_info<TagDescription>(exception));
        EXPECT_TRUE(boost::get_error_info<TagCallStack>(exception));
    }
}

TEST(RefCount, TheLastReleaseDestroys)
{
    struct Counted : RefCounted<>
    {
        std::shared_ptr<int> witness;
    };
    const auto witness = std::make_shared<int>();
    boost::intrusive_ptr<Counted> first = new Counted;
    first->witness = witness;
    // The second pointer knows only the interface. The last release therefore happens through
    // IRefCountable and must still run the destructor of Counted, which lets go of the witness.
    boost::intrusive_ptr<IRefCountable> second = first;
    EXPECT_EQ(second->GetRefCount(), 2u);

    first.reset();
    // Two owners remain, the local variable and the member, so the object is still alive.
    EXPECT_EQ(witness.use_count(), 2);
    second.reset();
    EXPECT_EQ(witness.use_count(), 1);
}

TEST(Property, ChildrenKeepTheirOrderAndAreReplacedByName)
{
    // A branch takes the name under which it is added, here "a", and loses its own.
    Core::Property branch("ignored");
    branch.SetChild("number", "-42");
    Core::Property tree;
    tree.SetChild("z", "first");
    tree.SetChild("a", branch);
    // Replaces the value in place: "z" stays at index 0, and the number of children stays 2.
    tree.SetChild("z", "second");

    ASSERT_EQ(tree.GetChildren().size(), 2u);
    EXPECT_EQ(tree.GetChildren()[0].GetString(), "second");
    EXPECT_EQ(tree.GetChildren()[1].GetName(), "a");
    EXPECT_EQ(tree["a"]["number"].GetInt64(), -42);
    // Text that is no number reads as 0, and a missing child reads as an empty property, so
    // lookups can be chained without checks.
    EXPECT_EQ(tree["z"].GetInt64(), 0);
    EXPECT_TRUE(tree["absent"]["deeper"].IsEmpty());
}

TEST(BitIO, FieldsCrossByteBoundaries)
{
    Core::DataOutputString bytes;
    Core::DataBitOutput output(bytes);
    output.WriteBits(0b101, 3);
    output.WriteBits(0xDEADBEEF, 32);
    // Only the low two bits of the value are written.
    output.WriteBits(0xFF, 2);
    // 3 + 32 + 2 = 37 bits are written, and alignment fills the fifth byte with three zero bits.
    output.ByteAlign();
    const Bytes expected = Bits("101 11011110 10101101 10111110 11101111 11");
    ASSERT_EQ(ToBytes(bytes.GetBytes()), expected);

    Core::DataInputMemory memory(expected);
    Core::DataBitInput input(memory);
    input.SkipBits(3);
    EXPECT_EQ(input.ReadBits(32), 0xDEADBEEF);
    // 40 bits less the 35 consumed. The padding counts as readable, but a read past it throws.
    EXPECT_EQ(input.GetBitsLeft(), 5u);
    EXPECT_THROW(input.ReadBits(6), Core::CoreException);
}

TEST(Path, TheExtensionBelongsToTheLastComponent)
{
    EXPECT_EQ(ioPath("films/a.b.MP4").extension(), ".MP4");
    // The dot belongs to the folder's name, not to the file's.
    EXPECT_EQ(ioPath("films.old/a").extension(), "");
    EXPECT_EQ(ioPath().extension(), "");
}

TEST(Files, APrivateFileIsNewAndOnlyItsOwnersToRead)
{
    const TempFolder folder;
    // The temporary file object is gone at the end of the statement, before the size is checked.
    Core::File::CreatePrivate(folder / "copy").Write(std::string_view("text"));
    EXPECT_EQ(fs::status(folder / "copy").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ioPath(folder / "copy").file_size(), 4);

    // The link points to a file that doesn't exist. Following it would create "victim" outside the
    // caller's control, so a name taken by a link must be refused like any other.
    fs::create_symlink(folder / "victim", folder / "link");
    EXPECT_THROW(Core::File::CreatePrivate(folder / "copy"), Core::IOException);
    EXPECT_THROW(Core::File::CreatePrivate(folder / "link"), Core::IOException);
    EXPECT_FALSE(fs::exists(folder / "victim"));
    EXPECT_NE(Core::GenerateTempFileName(), Core::GenerateTempFileName());
}

TEST(Files, AMissingFileHasNoSizeAndNoDate)
{
    const TempFolder folder;
    EXPECT_THROW(ioPath(folder / "absent").file_size(), Core::IOException);
    EXPECT_EQ(Core::GetFileCreationDateString(folder / "absent"), "");
    // The date has the form 2024-01-31T12:00:00Z; each dot of the pattern matches any character.
    EXPECT_THAT(Core::GetFileCreationDateString(folder.Path()), testing::MatchesRegex("2...-..-..T..:..:..Z"));
}

} // namespace
} // namespace Ostrel::Test
