#pragma once

// The configuration records that FFmpeg's MP4 muxer writes for the bare streams of recipes/records.sh.

#include "Host/Proc/BlobFF.h"
#include "support/Support.h"

#include <boost/endian/conversion.hpp>

#include <algorithm>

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

inline Bytes FirstIVFFrame(const std::string& path)
{
    constexpr size_t FILE_HEADER_SIZE = 32;
    constexpr size_t FRAME_HEADER_SIZE = 12;
    const Bytes file = ReadFile(path);
    const size_t size = boost::endian::load_little_u32(&file.at(FILE_HEADER_SIZE));
    return ToBytes(std::span(file).subspan(FILE_HEADER_SIZE + FRAME_HEADER_SIZE, size));
}

} // namespace Ostrel::Test
