#pragma once

// The configuration records that FFmpeg's MP4 and Matroska muxers write for the bare streams of
// recipes/records.sh.

#include "Host/Proc/BlobFF.h"
#include "support/Support.h"

#include <boost/endian/conversion.hpp>

#include <algorithm>
#include <bit>

namespace Ostrel::Test {

inline boost::intrusive_ptr<IBlob> HexBlob(std::string_view digits)
{
    return Proc::BlobFF::Create(Hex(digits));
}

/// The payload of the first box of that type, once FFmpeg has copied the stream into MP4.
inline Bytes MuxedBox(const std::string& path, std::string_view type)
{
    const TempFolder folder;
    const ProcessResult muxer = RunProcess({ReferenceTool("ffmpeg"), "-i", path, "-c", "copy", folder / "out.mp4"});
    const Bytes file = muxer.status == 0 ? ReadFile(folder / "out.mp4") : Bytes{};
    const auto name = std::ranges::search(file, type);
    if (name.empty())
        Raise<Exception>("FFmpeg wrote no such box: " + muxer.err);
    const auto box = name.begin() - 4;
    return {name.end(), box + boost::endian::load_big_u32(&*box)};
}

/// The CodecPrivate of the first track, once FFmpeg has copied the stream into Matroska; empty when it
/// wrote none.
inline Bytes MuxedCodecPrivate(const std::string& path)
{
    const TempFolder folder;
    const ProcessResult muxer = RunProcess({ReferenceTool("ffmpeg"), "-i", path, "-c", "copy", folder / "out.mkv"});
    if (muxer.status != 0)
        Raise<Exception>("FFmpeg wrote no Matroska file: " + muxer.err);
    const Bytes file = ReadFile(folder / "out.mkv");

    // An EBML variable-length number; an element id keeps its length marker, a size does not.
    const auto takeNumber = [](std::span<const uint8_t>& rest, bool keepMarker) {
        const size_t length = rest.empty() || rest[0] == 0 ? 9 : std::countl_zero(rest[0]) + 1;
        if (length > std::min<size_t>(8, rest.size()))
            Raise<Exception>("Matroska file cut short");
        uint64_t value = keepMarker ? rest[0] : rest[0] & (0xFF >> length);
        for (size_t i = 1; i < length; ++i)
            value = value << 8 | rest[i];
        rest = rest.subspan(length);
        return value;
    };

    // Segment, Tracks, the first TrackEntry, its CodecPrivate: each is looked for inside the one before.
    std::span<const uint8_t> rest(file);
    for (const uint64_t wanted : {0x18538067, 0x1654AE6B, 0xAE, 0x63A2})
    {
        for (;;)
        {
            if (rest.empty())
                return {};
            const uint64_t id = takeNumber(rest, true);
            const size_t size = std::min<uint64_t>(takeNumber(rest, false), rest.size());
            if (id == wanted)
            {
                rest = rest.first(size);
                break;
            }
            rest = rest.subspan(size);
        }
    }
    return ToBytes(rest);
}

inline Bytes FirstIVFFrame(const std::string& path)
{
    constexpr size_t FILE_HEADER_SIZE = 32;
    constexpr size_t FRAME_HEADER_SIZE = 12;
    const Bytes file = ReadFile(path);
    const size_t size = boost::endian::load_little_u32(&file.at(FILE_HEADER_SIZE));
    return ToBytes(std::span(file).subspan(FILE_HEADER_SIZE + FRAME_HEADER_SIZE, size));
}

} // namespace Ostrel::Test
