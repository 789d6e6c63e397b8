/*
 * Reads and rewrites single sectors of a VOB file in place, keeping no state between calls. Most
 * functions walk the packets of the pack and look at those with a PES header, to test for
 * scrambling or to read or shift timestamps. Navigation packs are recognized by two packets at
 * fixed offsets instead. Preparing a sector for the demuxer wipes these, so navigation data must
 * be read before that.
 */
#include "Host/DVD/Sector.h"

#include <dvdread/nav_read.h>

#include <algorithm>

namespace Ostrel::Proc::DVD {

namespace {

constexpr uint8_t PACK_START = 0xBA;
constexpr uint8_t PRIVATE_STREAM_1 = 0xBD;
constexpr uint8_t PADDING_STREAM = 0xBE;
constexpr uint8_t PRIVATE_STREAM_2 = 0xBF;
constexpr uint8_t FIRST_AUDIO_STREAM = 0xC0;
constexpr uint8_t FIRST_VIDEO_STREAM = 0xE0;
constexpr uint8_t LAST_VIDEO_STREAM = 0xEF;

constexpr size_t PACK_HEADER_SIZE = 14;
constexpr size_t PACKET_PREFIX_SIZE = 6; // start code, stream id and length
constexpr size_t PES_HEADER_SIZE = 9;
constexpr size_t TIMESTAMP_SIZE = 5;

// The two packets of a navigation pack, and where their data begins, behind a substream id.
constexpr size_t PCI_PACKET_OFFSET = 38;
constexpr size_t DSI_PACKET_OFFSET = 1024;
constexpr size_t NAVIGATION_DATA_OFFSET = PACKET_PREFIX_SIZE + 1;

using Bytes = std::span<uint8_t>;

bool HasStartCode(Bytes bytes)
{
    return bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1;
}

bool StartsWith(Bytes bytes, uint8_t id)
{
    return HasStartCode(bytes) && bytes[3] == id;
}

// Calls `visit` with each packet, prefix included, and stops at the first bytes that are no start
// code. A packet passed on has at least 6 bytes, so a visitor must check the size before it looks
// further.
template <class Visitor>
void ForEachPacket(Sector sector, Visitor visit)
{
    if (!StartsWith(sector, PACK_START))
        return;
    const size_t stuffing = sector[PACK_HEADER_SIZE - 1] & 7U;
    Bytes rest = sector.subspan(PACK_HEADER_SIZE + stuffing);
    while (rest.size() >= PACKET_PREFIX_SIZE && HasStartCode(rest))
    {
        // The length field doesn't count the 6 bytes up to its own end. A length of 2028 makes a
        // packet of 2034 bytes, which fills a sector behind a 14-byte pack header. A length that
        // reaches too far is cut at the sector's end.
        const size_t size = std::min(PACKET_PREFIX_SIZE + (rest[4] << 8 | rest[5]), rest.size());
        visit(rest.first(size));
        rest = rest.subspan(size);
    }
}

// ISO/IEC 13818-1 2.4.3.6.
bool HasPESHeader(Bytes packet)
{
    const uint8_t id = packet[3];
    const bool isMedia = id == PRIVATE_STREAM_1 || (id >= FIRST_AUDIO_STREAM && id <= LAST_VIDEO_STREAM);
    // The bits 10 mark an MPEG-2 header. The size check comes first because a packet may end right
    // behind its prefix.
    return isMedia && packet.size() >= PES_HEADER_SIZE && packet[6] >> 6 == 0b10;
}

// 33 bits in runs of 3, 15 and 15, each followed by a marker bit.
int64_t ReadTimestamp(Bytes field)
{
    // The bytes 21 00 05 BF 21 (hex) give 4 << 14, 191 << 7 and 16, which add up to 90,000, or one
    // second.
    return int64_t{field[0] & 0x0E} << 29 | field[1] << 22 | (field[2] & 0xFE) << 14 | field[3] << 7 | field[4] >> 1;
}

void ShiftTimestamp(Bytes field, int64_t shift)
{
    const auto value = static_cast<uint64_t>(ReadTimestamp(field) + shift);
    // The bits around the value's top three are kept. Only 33 bits of the sum are stored, so one
    // that is negative or too large wraps around, as the clock itself does.
    field[0] = (field[0] & 0xF1U) | (value >> 29 & 0x0E);
    field[1] = value >> 22;
    field[2] = value >> 14 | 1;
    field[3] = value >> 7;
    field[4] = value << 1 | 1;
}

// PTS_DTS_flags of a PES header.
constexpr unsigned PTS_ONLY = 0b10;
constexpr unsigned PTS_AND_DTS = 0b11;

unsigned GetPtsDtsFlags(Bytes packet)
{
    return packet[7] >> 6;
}

void ShiftTimestamps(Bytes packet, int64_t shift)
{
    const unsigned ptsDtsFlags = GetPtsDtsFlags(packet);
    const Bytes fields = packet.subspan(PES_HEADER_SIZE);
    // Needs a packet that has passed HasPESHeader. Fields that the packet's end cuts off are left
    // alone. Pts and dts move by the same amount, which keeps their distance.
    if (ptsDtsFlags >= PTS_ONLY && fields.size() >= TIMESTAMP_SIZE)
        ShiftTimestamp(fields, shift);
    if (ptsDtsFlags == PTS_AND_DTS && fields.size() >= 2 * TIMESTAMP_SIZE)
        ShiftTimestamp(fields.subspan(TIMESTAMP_SIZE), shift);
}

// The data goes too: a demuxer that lands inside it would take some sector addresses for start codes.
void TurnIntoPadding(Bytes packet)
{
    // The length field stays as it is, so that the next packet is still found where it was.
    packet[3] = PADDING_STREAM;
    std::ranges::fill(packet.subspan(PACKET_PREFIX_SIZE), 0xFF);
}

// The frame rate bits of a time code.
constexpr unsigned PAL_TIME_CODE = 0b01;
constexpr unsigned NTSC_TIME_CODE = 0b11;

int64_t FromBCD(uint8_t digits)
{
    return (digits >> 4) * 10 + (digits & 0x0F);
}

} // namespace

bool HasFrameRate(uint8_t rateAndFrames)
{
    return rateAndFrames >> 6 == PAL_TIME_CODE || rateAndFrames >> 6 == NTSC_TIME_CODE;
}

int64_t TimeCodeToTicks(uint8_t hours, uint8_t minutes, uint8_t seconds, uint8_t rateAndFrames)
{
    // NTSC time code drops no frames, so its seconds last 1.001 s.
    const bool isNTSC = rateAndFrames >> 6 == NTSC_TIME_CODE;
    const int64_t framesPerSecond = isNTSC ? 30 : 25;
    const int64_t ticksPerFrame = isNTSC ? 3003 : 3600;

    const int64_t wholeSeconds = (FromBCD(hours) * 60 + FromBCD(minutes)) * 60 + FromBCD(seconds);
    // In PAL, 00:01:02 and 12 frames (last byte 0x52) are 62 * 25 + 12 = 1562 frames, or 5,623,200
    // ticks. An NTSC second comes to 30 * 3003 = 90,090 ticks.
    return (wholeSeconds * framesPerSecond + FromBCD(rateAndFrames & 0x3F)) * ticksPerFrame;
}

std::optional<NavigationPack> ReadNavigationPack(Sector sector)
{
    const Bytes pciPacket = sector.subspan(PCI_PACKET_OFFSET);
    const Bytes dsiPacket = sector.subspan(DSI_PACKET_OFFSET);
    // Both packets must be in place, since either id alone could turn up by chance in the data of
    // another sector.
    if (!StartsWith(pciPacket, PRIVATE_STREAM_2) || !StartsWith(dsiPacket, PRIVATE_STREAM_2))
        return std::nullopt;

    pci_t pci;
    dsi_t dsi;
    navRead_PCI(&pci, &pciPacket[NAVIGATION_DATA_OFFSET]);
    navRead_DSI(&dsi, &dsiPacket[NAVIGATION_DATA_OFFSET]);

    NavigationPack pack;
    // A pack left blank has 0 for both times, and 0 could also be a real start, so the end time
    // decides.
    if (pci.pci_gi.vobu_e_ptm > pci.pci_gi.vobu_s_ptm)
        pack.startPts = int64_t{pci.pci_gi.vobu_s_ptm};
    const dvd_time_t elapsed = dsi.dsi_gi.c_eltm;
    if (HasFrameRate(elapsed.frame_u))
        pack.elapsedTime = TimeCodeToTicks(elapsed.hour, elapsed.minute, elapsed.second, elapsed.frame_u);
    pack.runEnd = dsi.sml_pbi.ilvu_ea;
    pack.nextRun = dsi.sml_pbi.ilvu_sa;
    return pack;
}

bool IsScrambled(Sector sector)
{
    constexpr uint8_t PES_SCRAMBLING_CONTROL = 0x30;
    bool scrambled = false;
    // The walk can't be ended early, so the results of all packets are gathered. HasPESHeader must
    // come first, as it makes sure that byte 6 exists.
    ForEachPacket(
        sector, [&](Bytes packet) { scrambled |= HasPESHeader(packet) && (packet[6] & PES_SCRAMBLING_CONTROL) != 0; });
    return scrambled;
}

std::optional<int64_t> FindEarliestVideoPts(Sector sector)
{
    std::optional<int64_t> earliest;
    ForEachPacket(sector, [&](Bytes packet) {
        const bool isVideo = packet[3] >= FIRST_VIDEO_STREAM && packet[3] <= LAST_VIDEO_STREAM;
        const bool hasPts = HasPESHeader(packet) && GetPtsDtsFlags(packet) >= PTS_ONLY;
        if (isVideo && hasPts && packet.size() >= PES_HEADER_SIZE + TIMESTAMP_SIZE)
        {
            const int64_t pts = ReadTimestamp(packet.subspan(PES_HEADER_SIZE));
            // Pictures are stored in decoding order, so a later packet may hold one that is shown
            // earlier.
            earliest = std::min(earliest.value_or(pts), pts);
        }
    });
    return earliest;
}

void PrepareForDemuxer(Sector sector, int64_t shift)
{
    // A demuxer finds the packets of a navigation pack even behind a damaged pack header.
    const Bytes pciPacket = sector.subspan(PCI_PACKET_OFFSET);
    const Bytes dsiPacket = sector.subspan(DSI_PACKET_OFFSET);
    if (StartsWith(pciPacket, PRIVATE_STREAM_2) && StartsWith(dsiPacket, PRIVATE_STREAM_2))
    {
        TurnIntoPadding(pciPacket.first(DSI_PACKET_OFFSET - PCI_PACKET_OFFSET));
        TurnIntoPadding(dsiPacket);
    }

    // The packets wiped above now bear the padding id and pass through untouched. The first branch
    // catches private stream 2 packets that stand anywhere else in the pack.
    ForEachPacket(sector, [shift](Bytes packet) {
        if (packet[3] == PRIVATE_STREAM_2)
            TurnIntoPadding(packet);
        else if (HasPESHeader(packet))
            ShiftTimestamps(packet, shift);
    });
}

void ShiftPackTimestamps(Sector sector, int64_t shift)
{
    // Private stream 2 has no PES header by the test above, which is what spares the navigation
    // data.
    ForEachPacket(sector, [shift](Bytes packet) {
        if (HasPESHeader(packet))
            ShiftTimestamps(packet, shift);
    });
}

} // namespace Ostrel::Proc::DVD
