/*
 * Checks how subtitle files and tags in unknown character sets are recognised and turned into
 * UTF-8. Detection works on whole files and answers with a name, or with an empty string when it
 * has none; conversion writes a new file, whose bytes are compared with the expected ones.
 */
#include "Host/Core/CharsetEncoding.h"

#include "support/Support.h"

#include <gtest/gtest.h>

#include <random>

namespace Ostrel::Test {
namespace {

using Core::CharsetEncoding;

TEST(CharsetEncoding, NamesTheCharacterSetsOfSubtitleFiles)
{
    EXPECT_EQ(CharsetEncoding::CheckForUnicode(Fixture("containers/utf16le.srt")), "UTF-16LE");
    EXPECT_EQ(CharsetEncoding::CheckForUnicode(Fixture("containers/utf16be.srt")), "UTF-16BE");
    EXPECT_EQ(CharsetEncoding::CheckForUnicode(Fixture("containers/cp1251.srt")), "");
    EXPECT_EQ(CharsetEncoding::DetectCharsetEncoding(Fixture("containers/utf8.srt")), "UTF-8");
    EXPECT_EQ(CharsetEncoding::DetectCharsetEncoding(Fixture("containers/cp1251.srt")), "WINDOWS-1251");
    // A file that can't be read gives an empty name, not an exception.
    EXPECT_EQ(CharsetEncoding::CheckForUnicode("/no/such/file"), "");
    EXPECT_EQ(CharsetEncoding::DetectCharsetEncoding(""), "");
}

// FF FE begins an MPEG-1 layer I frame with a checksum; at 32 kbit/s and 48 kHz it has 32 bytes.
TEST(CharsetEncoding, MpegAudioIsNoUtf16Text)
{
    const TempFolder folder;
    // The default seed makes the noise the same in each run, so a failure can be repeated.
    std::mt19937 random;
    for (const bool isSilent : {true, false})
    {
        Bytes audio;
        while (audio.size() < 8192)
        {
            // These four bytes and 28 of filling make a frame of 32, so 256 frames fill the 8192
            // bytes. The file starts with FF FE, which is also the byte order mark of UTF-16LE, so
            // the mark alone must not decide.
            Bytes frame = Hex("ff fe 14 c4");
            while (frame.size() < 32)
                frame.push_back(isSilent ? 0 : static_cast<uint8_t>(random()));
            audio.insert(audio.end(), frame.begin(), frame.end());
        }
        WriteFile(folder / "audio.mp1", audio);
        EXPECT_EQ(CharsetEncoding::CheckForUnicode(folder / "audio.mp1"), "") << "silent: " << isSilent;
    }
}

TEST(CharsetEncoding, ConvertsUtf16Files)
{
    const TempFolder folder;
    for (const std::string name : {"utf16le.srt", "utf16be.srt"})
    {
        CharsetEncoding::Utf8FromUtf16(Fixture("containers/" + name), folder / name);
        EXPECT_EQ(ReadFile(folder / name), ReadFile(Fixture("containers/utf8.srt"))) << name;
    }

    // U+1F600, a surrogate without its partner, "A", and half a code unit.
    WriteFile(folder / "broken", Hex("feff d83d de00 d83d 0041 00"));
    // The pair d83d de00 becomes the four bytes f09f9880. The lone d83d becomes U+FFFD (efbfbd)
    // without swallowing the "A" after it, and the odd last byte becomes another U+FFFD. The byte
    // order mark is not copied.
    CharsetEncoding::Utf8FromUtf16(folder / "broken", folder / "mended");
    EXPECT_EQ(ReadFile(folder / "mended"), Hex("f09f9880 efbfbd 41 efbfbd"));

    // A name that is taken is refused, and what stands under it stays.
    EXPECT_THROW(CharsetEncoding::Utf8FromUtf16(folder / "broken", folder / "mended"), Core::IOException);
    EXPECT_EQ(ReadFile(folder / "mended"), Hex("f09f9880 efbfbd 41 efbfbd"));
}

TEST(CharsetEncoding, MakesTagsReadable)
{
    // Valid UTF-8 must pass unchanged; the others are single-byte text, Western and then Cyrillic.
    // A \x escape takes every hex digit that follows it, so each one here must be followed by a
    // backslash, a space or another character that is no hex digit.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Grüße", "Grüße"},
        {"Caf\xE9 del Mar", "Café del Mar"},
        {"\xCF\xE5\xF1\xED\xFF \xEE \xE4\xE0\xEB\xE5\xEA\xEE\xE9 \xF0\xEE\xE4\xE8\xED\xE5", "Песня о далекой родине"},
    };
    for (const auto& [tag, readable] : cases)
        EXPECT_EQ(CharsetEncoding::GetReadeableString(tag), readable);
}

} // namespace
} // namespace Ostrel::Test
