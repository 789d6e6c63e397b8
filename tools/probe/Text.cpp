/*
 * Turns JSON records into cells and aligned rows for a terminal. StreamTable passes each stream
 * record to StreamRow, which joins the details into phrases and formats values through Plain and
 * Clock. PrintTable takes all rows at once because it measures the columns before it prints. The
 * keys read here are those set in Records.cpp, so a renamed key must change in both places.
 */
#include "Text.h"

#include "Host/Core/CharsetEncoding.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Ostrel::Probe {
namespace {

/// A list such as "1920x1080, yuv420p, 25 fps".
class Phrases
{
public:
    void Add(std::string_view phrase) { m_text += (m_text.empty() ? "" : ", ") + std::string(phrase); }

    /// Adds the key itself when the record has a true value under it.
    void AddFlag(const Json& record, const char* key)
    {
        // A missing key counts as false, but a null under the key would raise, so flags must be
        // stored as booleans.
        if (record.value(key, false))
            Add(key);
    }

    const std::string& GetText() const { return m_text; }

private:
    std::string m_text;
};

size_t CountCharacters(std::string_view utf8)
{
    // Skips UTF-8 continuation bytes, which have the form 10xxxxxx, so "é" counts as one although
    // it takes two bytes.
    return std::ranges::count_if(utf8, [](char byte) { return (byte & 0xC0) != 0x80; });
}

double Quotient(const std::string& fraction)
{
    // stod stops at the slash, so the first call reads just the numerator: "30000/1001" gives
    // 30000 / 1001, about 29.97.
    return std::stod(fraction) / std::stod(fraction.substr(fraction.find('/') + 1));
}

void AddOrientation(Phrases& phrases, Conf::DisplayMatrix::Values matrix)
{
    // A negative determinant of the 2x2 part means a mirrored picture. The products are taken in
    // 64 bits because 65536 * 65536 doesn't fit in 32.
    const bool isMirrored = int64_t{matrix[0]} * matrix[4] < int64_t{matrix[1]} * matrix[3];
    if (isMirrored)
        phrases.Add("mirrored");
    // Mirroring negates the first row.
    const double sign = isMirrored ? -1 : 1;
    // A first row of 0, 65536 without mirroring gives 90. Adding 360 before the remainder turns
    // -90 into 270, and a full 360 becomes 0.
    const long clockwise = std::lround(std::atan2(sign * matrix[1], sign * matrix[0]) * 180 / M_PI + 360) % 360;
    if (clockwise != 0)
        phrases.Add(fmt::format("turned {}° clockwise", clockwise));
}

void AddVideo(Phrases& phrases, const Json& video)
{
    phrases.Add(Plain(video["width"]) + 'x' + Plain(video["height"]));
    if (video["pixelAspect"] != "1/1")
        phrases.Add("pixel aspect " + Plain(video["pixelAspect"]));
    if (!video["pixelFormat"].is_null())
        phrases.Add(Plain(video["pixelFormat"]));
    // Images and covers get no frame rate. Five significant digits print 30000/1001 as 29.97 and
    // 25/1 as 25.
    if (video["image"] == false && video["cover"] == false)
        phrases.Add(fmt::format("{:.5g} fps", Quotient(video["frameRate"])));
    for (const char* flag : {"interlaced", "image", "cover"})
        phrases.AddFlag(video, flag);
    if (!video["displayMatrix"].is_null())
        AddOrientation(phrases, video["displayMatrix"]);
    if (!video["spherical"].is_null())
        phrases.Add("360°");
}

std::string Details(const Json& stream)
{
    Phrases phrases;
    if (stream["type"] == "video")
        AddVideo(phrases, stream);
    if (stream["type"] == "audio")
        phrases.Add(Plain(stream["sampleRate"]) + " Hz, " + Plain(stream["channelLayout"]));
    // Only subtitle records have this key, and subscripting a const record with a missing key is
    // not allowed, hence the test.
    if (stream.contains("charset"))
        phrases.Add(Plain(stream["charset"]));
    return phrases.GetText();
}

std::vector<std::string> StreamRow(const Json& stream)
{
    // The record of an undefined codec lacks the keys read below. A row of three cells is enough,
    // since PrintTable accepts rows of different lengths.
    if (stream["codec"].is_null())
        return {Plain(stream["index"]), Plain(stream["type"]), "undefined"};

    const double bitrate = stream["bitrate"];
    Phrases flags;
    flags.AddFlag(stream, "main");
    flags.AddFlag(stream, "default");
    return {Plain(stream["index"]),
            Plain(stream["type"]),
            Plain(stream["codec"]),
            Details(stream),
            bitrate > 0 ? fmt::format("{:.0f} kbit/s", bitrate / 1000) : "",
            Clock(stream["duration"]),
            Plain(stream["language"]),
            flags.GetText()};
}

} // namespace

std::string Plain(const Json& value)
{
    // Null becomes a dash, and numbers, booleans and arrays take their JSON form. Strings go on
    // below, so they get no quotes.
    if (!value.is_string())
        return value.is_null() ? "-" : Serialise(value);
    std::string text = Core::CharsetEncoding::GetReadeableString(value);
    std::ranges::replace_if(text, [](unsigned char byte) { return std::iscntrl(byte) != 0; }, ' ');
    return text;
}

std::string Clock(const Json& time)
{
    if (time.is_null())
        return Plain(time);
    // Rounds down, so -1500 microseconds become -2 milliseconds. hh_mm_ss holds the parts without
    // a sign, which is why the minus is printed separately: "-0:00:00.002".
    const std::chrono::hh_mm_ss clock(std::chrono::floor<std::chrono::milliseconds>(std::chrono::microseconds(time)));
    return fmt::format("{}{}:{:02}:{:02}.{:03}", clock.is_negative() ? "-" : "", clock.hours().count(),
                       clock.minutes().count(), clock.seconds().count(), clock.subseconds().count());
}

void PrintTable(const Table& rows)
{
    std::vector<size_t> widths;
    for (const auto& row : rows)
    {
        // Grows to the longest row so far and never shrinks; new columns start at width 0.
        widths.resize(std::max(widths.size(), row.size()));
        for (size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], CountCharacters(row[column]));
    }
    for (const auto& row : rows)
    {
        std::string line;
        for (size_t column = 0; column < row.size(); ++column)
            line += "  " + row[column] + std::string(widths[column] - CountCharacters(row[column]), ' ');
        // Drops the padding after the last visible cell. In a blank line nothing is found, and
        // npos + 1 wraps to 0, which leaves an empty line.
        fmt::print("{}\n", line.substr(0, line.find_last_not_of(' ') + 1));
    }
}

Table StreamTable(const Json& streams)
{
    Table rows = {{"#", "type", "codec", "details", "bitrate", "duration", "language", "flags"}};
    std::transform(streams.begin(), streams.end(), std::back_inserter(rows), StreamRow);
    return rows;
}

} // namespace Ostrel::Probe
