#pragma once

#include "Host/FFmpeg/Packets.h"

#include <deque>
#include <vector>

namespace Ostrel::Proc {

/// The next packet of the input; null at its end and after a read error.
PacketPtr ReadAVPacket(AVFormatContext* context);

/// Lets the analysis read the start of an input without taking it away from the host.
///
/// No kind of seek is sure to return to the first packet: cover art, late video and edit lists all
/// defeat it. So the packets that the analysis reads are kept, by reference, and handed out again.
/// Where they grow too many, only the marks of the first few stay, by which a seek can be judged.
class PacketReplay
{
public:
    static constexpr size_t DEFAULT_BYTE_LIMIT = 16 << 20;

    /// Starts recording; the input must stand at its first packet.
    explicit PacketReplay(size_t byteLimit = DEFAULT_BYTE_LIMIT) : m_byteLimit(byteLimit) {}

    /// The next kept packet, else ReadAVPacket.
    PacketPtr Read(AVFormatContext* context);

    /// Goes back to the first packet; false when the packets since then have not all been kept.
    bool Rewind();

    /// To be called after a seek towards the start: true when the input gives the marked packets
    /// again. Recording has then started anew, and the first packet is the next one.
    bool ResumeAfterSeek(AVFormatContext* context);

    /// Keeps no more packets, and lets go of each kept one as it is read.
    void StopRecording();

    /// Drops the kept packets, because the input is moved elsewhere.
    void Discard();

private:
    struct Mark
    {
        int stream;
        int size;
        int64_t pts;
        int64_t dts;
        int flags;
        int sideDataCount;

        explicit Mark(const AVPacket& packet);
        bool operator==(const Mark&) const = default;
    };

    PacketPtr ReadAndKeep(AVFormatContext* context);
    bool HasKeptEnoughForMarks(size_t streamCount) const;
    void MarkKeptPackets();

    size_t m_byteLimit;
    bool m_recording = true;
    std::deque<PacketPtr> m_kept; ///< a null entry is where the input ended
    size_t m_keptBytes = 0;
    size_t m_next = 0;
    std::vector<Mark> m_marks;
};

} // namespace Ostrel::Proc
