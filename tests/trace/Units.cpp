/*
 * Cuts extradata and packets into units without copying: the spans it returns point into the
 * caller's bytes. The helpers consume a span from the front, so what remains is also the reading
 * position, and running out of data ends their loops. SplitExtradata has to come first for H.264
 * and HEVC, since it stores the length size by which SplitPacket chooses between length prefixes
 * and start codes.
 */
#include "trace/Units.h"

#include <algorithm>
#include <array>

namespace Ostrel::Test {
namespace {

using Span = std::span<const uint8_t>;
using Units = UnitSplitter::Units;

constexpr std::array<uint8_t, 3> START_CODE = {0, 0, 1};

Span Take(Span& rest, size_t size)
{
    // Asking for more than is left gives what is left, so callers compare sizes to notice a cut.
    const Span taken = rest.first(std::min(size, rest.size()));
    rest = rest.subspan(taken.size());
    return taken;
}

size_t TakeNumber(Span& rest, size_t size)
{
    // The highest byte comes first: 1 and 44 give 300. With no bytes left the number is 0.
    size_t number = 0;
    for (const uint8_t byte : Take(rest, size))
        number = number << 8 | byte;
    return number;
}

void AddNalu(Units& units, Span nalu)
{
    // A four-byte start code is found as its last three bytes, which leaves its first zero at the
    // end of the unit before.
    while (!nalu.empty() && nalu.back() == 0)
        nalu = nalu.first(nalu.size() - 1);
    if (!nalu.empty())
        units.push_back(nalu);
}

// Some muxers put several units, with start codes between them, behind one length. FFmpeg parts them too.
void AddNalus(Units& units, Span bytes)
{
    while (!bytes.empty())
    {
        // Without a further start code the search gives an empty range at the end, so the last
        // unit takes all the remaining bytes and the loop stops.
        const auto code = std::ranges::search(bytes, START_CODE);
        AddNalu(units, {bytes.begin(), code.begin()});
        bytes = {code.end(), bytes.end()};
    }
}

void TakeNalus(Units& units, Span& rest, size_t lengthSize, size_t count = SIZE_MAX)
{
    for (; count > 0 && !rest.empty(); --count)
    {
        const size_t size = TakeNumber(rest, lengthSize);
        const Span nalus = Take(rest, size);
        // After an overrun Take has emptied the rest, so the incomplete unit is dropped and the
        // loop ends.
        if (nalus.size() == size)
            AddNalus(units, nalus);
    }
}

Units SplitAnnexB(Span bytes)
{
    Units units;
    // Bytes before the first start code are skipped; without a start code there are no units.
    AddNalus(units, {std::ranges::search(bytes, START_CODE).end(), bytes.end()});
    return units;
}

Units SplitObus(Span bytes)
{
    Units units;
    while (!bytes.empty())
    {
        // The header is read from a copy, so that the unit taken from the original span still
        // includes it.
        Span rest = bytes;
        const size_t header = TakeNumber(rest, 1);
        Take(rest, header >> 2 & 1);
        uint64_t size = rest.size();
        if (header & 2)
        {
            size = 0;
            // Seven bits per byte, lowest first, in at most eight bytes: 0x96, 0x01 give 22 + (1
            // << 7) = 150.
            for (size_t shift = 0, byte = 0x80; shift < 56 && (byte & 0x80); shift += 7)
            {
                byte = TakeNumber(rest, 1);
                size |= (byte & 0x7f) << shift;
            }
        }
        if (size > rest.size())
            break;
        units.push_back(Take(bytes, bytes.size() - rest.size() + size));
    }
    return units;
}

} // namespace

Units UnitSplitter::SplitExtradata(Span extradata)
{
    if (m_codec == AV_CODEC_ID_AV1)
    {
        // A set top bit marks the four bytes that open av1C. In an OBU header that bit is zero.
        if (!extradata.empty() && (extradata[0] & 0x80))
            Take(extradata, 4);
        return SplitObus(extradata);
    }

    m_lengthSize = 0;
    if (extradata.size() < 3 || (extradata[0] == 0 && extradata[1] == 0 && extradata[2] <= 1))
        return SplitAnnexB(extradata);

    Units units;
    Take(extradata, m_codec == AV_CODEC_ID_H264 ? 4 : 21);
    m_lengthSize = (TakeNumber(extradata, 1) & 3) + 1;
    if (m_codec == AV_CODEC_ID_H264)
    {
        // The count is an argument, so it is taken off the shared span before TakeNalus reads the
        // first length.
        TakeNalus(units, extradata, 2, TakeNumber(extradata, 1) & 0x1f);
        TakeNalus(units, extradata, 2, TakeNumber(extradata, 1));
        return units;
    }
    for (size_t arrays = TakeNumber(extradata, 1); arrays > 0; --arrays)
    {
        Take(extradata, 1);
        TakeNalus(units, extradata, 2, TakeNumber(extradata, 2));
    }
    return units;
}

Units UnitSplitter::SplitPacket(Span packet) const
{
    if (m_codec == AV_CODEC_ID_AV1)
        return SplitObus(packet);
    if (m_lengthSize == 0)
        return SplitAnnexB(packet);

    Units units;
    TakeNalus(units, packet, m_lengthSize);
    return units;
}

} // namespace Ostrel::Test
