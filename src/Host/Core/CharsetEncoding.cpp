#include "Host/Core/CharsetEncoding.h"

#include "Host/Core/Exception.h"
#include "Host/Core/Files.h"

#include <boost/locale/utf.hpp>
#include <iconv.h>
#include <uchardet.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

namespace Ostrel::Core {
namespace {

constexpr size_t UNICODE_SAMPLE_BYTES = 4096;
constexpr size_t DETECTION_SAMPLE_BYTES = 1 << 20;
constexpr size_t READ_CHUNK_BYTES = 1 << 16;

constexpr std::string_view UTF8_MARK = "\xEF\xBB\xBF";
constexpr std::string_view UTF16_BE_MARK = "\xFE\xFF";
constexpr std::string_view UTF16_LE_MARK = "\xFF\xFE";
constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

std::string ReadUpTo(const ioPath& path, size_t limit)
{
    File file = File::OpenForReading(path);
    std::string bytes;
    while (bytes.size() < limit)
    {
        const size_t filled = bytes.size();
        bytes.resize(filled + std::min(READ_CHUNK_BYTES, limit - filled));
        const size_t count = file.Read({reinterpret_cast<uint8_t*>(bytes.data()) + filled, bytes.size() - filled});
        bytes.resize(filled + count);
        if (count == 0)
            break;
    }
    return bytes;
}

// Looking into a pipe would take its bytes away from the demuxer.
std::string ReadSample(const ioPath& path, size_t size)
{
    try
    {
        return IsRegularFile(path) ? ReadUpTo(path, size) : std::string();
    }
    catch (const IOException&)
    {
        return {};
    }
}

/// The text as UTF-8, with U+FFFD for each broken code unit; nothing when iconv lacks the character set.
std::optional<std::string> ToUtf8(std::string_view text, const std::string& charset, size_t unitSize = 1)
{
    iconv_t handle = iconv_open("UTF-8", charset.c_str());
    if (reinterpret_cast<intptr_t>(handle) == -1)
        return std::nullopt;
    const std::unique_ptr<void, decltype(&iconv_close)> owner(handle, iconv_close);

    std::string result;
    char* input = const_cast<char*>(text.data());
    for (size_t left = text.size(); left > 0;)
    {
        char buffer[4096];
        char* output = buffer;
        size_t room = sizeof buffer;
        const bool broken = iconv(handle, &input, &left, &output, &room) == static_cast<size_t>(-1) && errno != E2BIG;
        result.append(buffer, output);
        if (broken)
        {
            const size_t skipped = std::min(unitSize, left);
            input += skipped;
            left -= skipped;
            result += REPLACEMENT_CHARACTER;
        }
    }
    return result;
}

std::string Utf16Order(std::string_view bytes)
{
    if (bytes.starts_with(UTF16_BE_MARK))
        return CharsetEncoding::UTF16_BE;
    return bytes.starts_with(UTF16_LE_MARK) ? CharsetEncoding::UTF16_LE : std::string();
}

std::string DecodeUtf16(std::string_view bytesWithMark)
{
    const std::string order = Utf16Order(bytesWithMark);
    const auto text = order.empty() ? std::nullopt : ToUtf8(bytesWithMark.substr(2), order, 2);
    if (!text)
        Raise<IOException>("Can't convert text from UTF-16");
    return *text;
}

// An MPEG audio frame can begin with FF FE too. Read as UTF-16, silence is full of control
// characters, and anything else has broken surrogates all over and hardly ever a line break.
bool LooksLikeText(std::string_view utf8)
{
    constexpr size_t MAX_FLAWS = 2;
    constexpr std::string_view TEXT_CONTROLS = "\t\n\f\r";

    size_t flaws = std::ranges::count_if(utf8, [&](char c) {
        return static_cast<unsigned char>(c) < ' ' && TEXT_CONTROLS.find(c) == std::string_view::npos;
    });
    for (size_t at = 0; (at = utf8.find(REPLACEMENT_CHARACTER, at)) != std::string_view::npos; ++at)
        ++flaws;
    return flaws == 0 || (flaws <= MAX_FLAWS && utf8.find_first_of("\r\n") != std::string_view::npos);
}

bool IsUtf8(std::string_view text)
{
    using Utf8 = boost::locale::utf::utf_traits<char>;
    for (auto at = text.begin(); at != text.end();)
    {
        if (!boost::locale::utf::is_valid_codepoint(Utf8::decode(at, text.end())))
            return false;
    }
    return true;
}

std::string GuessCharset(std::string_view text)
{
    const std::unique_ptr<uchardet, decltype(&uchardet_delete)> detector(uchardet_new(), uchardet_delete);
    uchardet_handle_data(detector.get(), text.data(), text.size());
    uchardet_data_end(detector.get());
    return uchardet_get_charset(detector.get());
}

} // namespace

std::string CharsetEncoding::CheckForUnicode(const ioPath& path)
{
    const std::string sample = ReadSample(path, UNICODE_SAMPLE_BYTES);
    if (sample.starts_with(UTF8_MARK))
        return UTF8;
    const std::string order = Utf16Order(sample);
    return !order.empty() && LooksLikeText(DecodeUtf16(sample)) ? order : std::string();
}

std::string CharsetEncoding::DetectCharsetEncoding(const ioPath& path)
{
    const std::string sample = ReadSample(path, DETECTION_SAMPLE_BYTES);
    if (sample.empty())
        return {};
    return IsUtf8(sample) ? UTF8 : GuessCharset(sample);
}

void CharsetEncoding::Utf8FromUtf16(const ioPath& source, const ioPath& destination)
{
    const std::string text = DecodeUtf16(ReadUpTo(source, SIZE_MAX));
    File copy = File::CreatePrivate(destination);
    try
    {
        copy.Write(text);
    }
    catch (...)
    {
        // Only a file made here goes: a name that was taken belongs to someone else.
        RemoveFile(destination);
        throw;
    }
}

std::string CharsetEncoding::GetReadeableString(const std::string& text)
{
    if (IsUtf8(text))
        return text;
    // A tag is often too short for a guess; most such tags are Western.
    const std::string guess = GuessCharset(text);
    const auto converted = guess.empty() || guess == UTF8 ? std::nullopt : ToUtf8(text, guess);
    return converted ? *converted : ToUtf8(text, "WINDOWS-1252").value_or(std::string());
}

} // namespace Ostrel::Core
