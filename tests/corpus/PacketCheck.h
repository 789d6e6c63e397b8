#pragma once

// The rule that no packet is lost, with a plain av_read_frame loop as the judge.

#include "support/Plugin.h"

namespace Ostrel::Test {

/// What is kept of a packet, so that files of any size can be checked.
struct PacketDigest
{
    explicit PacketDigest(const AVPacket& packet);

    int stream;
    int flags;
    bool mayBeAbsent;
    int64_t position;
    size_t payloadHash;
};

/// The packets that FFmpeg alone reads from a newly opened input; none when it can't open it.
/// Through callbacks, FFmpeg doesn't learn the file's name either.
std::vector<PacketDigest> ReadPlainly(const std::string& path, Access access = Access::Path);

/// Reads the parser to its end. Each of its streams must deliver the plain loop's payloads in their
/// order; only those with samples to skip, or flagged for discarding, may be absent. Returns the
/// first breach, or an empty text.
std::string FindLostPackets(Proc::IParser& parser, const std::vector<PacketDigest>& plain);

} // namespace Ostrel::Test
