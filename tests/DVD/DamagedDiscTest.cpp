#include "Pictures.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

extern "C" {
#include <libavutil/hash.h>
}

#include <fstream>
#include <map>
#include <sstream>

namespace Ostrel::Test {
namespace {

constexpr int64_t SECOND = 1'000'000;
constexpr int64_t TOLERANCE = 100'000;
constexpr int64_t UNIT_LEAP = -5 * 90'000;

// A unit that begins with picture 46, 1.84 s into title 1.
constexpr size_t DAMAGED_UNIT = 4;

struct Content
{
    std::string checksum;
    int64_t time = AV_NOPTS_VALUE; // unknown where the clip's packet has no pts
};

// The packets of title 1, stream by stream in their order, as the authored clips hold them.
using Contents = std::map<int, std::vector<Content>>;

struct ClipPacket
{
    int id;
    int64_t pts;
    std::string checksum;
};

// What ffprobe wrote of a clip: a line for each packet, and one for each stream with its id.
std::vector<ClipPacket> ReadClipPackets(const std::string& clip)
{
    std::map<int, int> ids; // by stream index
    std::vector<std::tuple<int, int64_t, std::string>> packets;
    std::ifstream lines(Fixture(fmt::format("dvd/{}.packets", clip)));
    for (std::string line; std::getline(lines, line);)
    {
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, ',');)
            fields.push_back(field);
        if (fields.size() >= 3 && fields[0] == "stream")
            ids[std::stoi(fields[1])] = std::stoi(fields[2], nullptr, 16);
        else if (fields.size() >= 4 && fields[0] == "packet")
            packets.emplace_back(std::stoi(fields[1]), fields[2] == "N/A" ? AV_NOPTS_VALUE : std::stoll(fields[2]),
                                 fields[3]);
    }

    std::vector<ClipPacket> result;
    for (const auto& [index, pts, checksum] : packets)
        result.push_back({ids.at(index), pts, checksum});
    return result;
}

Contents ReadAuthoredContents()
{
    struct Clip
    {
        const char* name;
        int64_t start; // in the title, 90 kHz ticks
    };
    constexpr Clip CLIPS[] = {{"1a", 0}, {"1b", 900'000}, {"1c", 1'080'000}};
    constexpr int VIDEO = 0x1E0;

    Contents contents;
    for (const Clip& clip : CLIPS)
    {
        const std::vector<ClipPacket> packets = ReadClipPackets(clip.name);

        // The clip's first picture is shown at the clip's start in the title.
        int64_t firstPicture = INT64_MAX;
        for (const ClipPacket& packet : packets)
        {
            if (packet.id == VIDEO && packet.pts != AV_NOPTS_VALUE)
                firstPicture = std::min(firstPicture, packet.pts);
        }
        for (const ClipPacket& packet : packets)
        {
            const int64_t time = packet.pts == AV_NOPTS_VALUE
                                     ? AV_NOPTS_VALUE
                                     : av_rescale(clip.start + packet.pts - firstPicture, AV_TIME_BASE, 90'000);
            contents[packet.id].push_back({packet.checksum, time});
        }
    }
    return contents;
}

std::string Checksum(const DataPacketPtr& packet)
{
    AVHashContext* hash = nullptr;
    EXPECT_EQ(av_hash_alloc(&hash, "CRC32"), 0);
    const Bytes payload = ToBytes(packet->GetPayload()->GetBytes());
    av_hash_init(hash);
    av_hash_update(hash, payload.data(), payload.size());
    std::array<uint8_t, 2 * AV_HASH_MAX_SIZE + 1> hex{};
    av_hash_final_hex(hash, hex.data(), hex.size());
    av_hash_freep(&hash);
    return fmt::format("CRC32:{}", reinterpret_cast<const char*>(hex.data()));
}

// Tells the content of title 1's packets: by their order when read from the start, and after a seek
// by the checksum of each stream's first packet, and then by their order again.
class Judge
{
public:
    Judge(Proc::IParser& parser, const Contents& authored) : m_parser(parser), m_authored(authored) {}

    void ReadFromStart()
    {
        std::map<int, size_t> next;
        Read([&](int id, const DataPacketPtr& /*packet*/) { return std::optional(next[id]++); });
        for (uint32_t stream = 0; stream < m_parser.GetStreamCount(); ++stream)
        {
            const int id = m_parser.GetFormatCodec(stream)->GetStreamID();
            EXPECT_EQ(next[id], m_authored.at(id).size()) << fmt::format("stream {:x}", id);
        }
    }

    void ReadAfterSeek(int64_t target)
    {
        SCOPED_TRACE(fmt::format("after a seek to {}", target));
        m_parser.Seek(0, target);
        // Until the first packet tells, the seek has landed up to 3 s before its target.
        int64_t landing = target - 3 * SECOND;
        bool hasLanded = false;
        std::map<int, size_t> next;
        Read([&](int id, const DataPacketPtr& packet) -> std::optional<size_t> {
            if (const auto found = next.find(id); found != next.end())
                return found->second++;
            const auto index = FindFirst(id, packet, landing);
            if (index && !hasLanded && m_authored.at(id)[*index].time != AV_NOPTS_VALUE)
            {
                landing = m_authored.at(id)[*index].time;
                hasLanded = true;
            }
            if (index)
                next[id] = *index + 1;
            return index;
        });
        m_pieces.clear();
    }

    size_t CheckedTimes() const { return m_checkedTimes; }

private:
    // The first whole packet of a stream after a seek. The seek may land in a frame, and what comes
    // of that piece has no match; a stream may begin so once. Where a stream holds the same thing
    // twice (a subtitle), the first that lies after the landing is meant.
    std::optional<size_t> FindFirst(int id, const DataPacketPtr& packet, int64_t landing)
    {
        // Sound may be stored a little before the pictures it goes with.
        constexpr int64_t EARLIEST = SECOND / 2;
        const auto& stream = m_authored.at(id);
        const std::string checksum = Checksum(packet);
        std::vector<size_t> matches;
        for (size_t index = 0; index < stream.size(); ++index)
        {
            if (stream[index].checksum == checksum)
                matches.push_back(index);
        }
        const auto reachable = std::ranges::find_if(matches, [&](size_t index) {
            return matches.size() == 1 || stream[index].time == AV_NOPTS_VALUE ||
                   stream[index].time >= landing - EARLIEST;
        });
        if (reachable != matches.end())
            return *reachable;
        EXPECT_EQ(m_pieces[id]++, 0) << fmt::format("stream {:x}: more than a piece of a frame after a seek", id);
        return std::nullopt;
    }

    template <class Find>
    void Read(Find find)
    {
        std::map<int, int64_t> lastDts;
        while (const DataPacketPtr packet = m_parser.GetNextPacket())
        {
            const int id = m_parser.GetFormatCodec(packet->GetStreamIndex())->GetStreamID();
            const std::string where = fmt::format("stream {:x} at byte {}", id, packet->GetAVPacket()->pos);
            const std::optional<size_t> index = find(id, packet);
            if (!index)
                continue;
            ASSERT_LT(*index, m_authored.at(id).size()) << where << " is not a packet of the title";
            const Content& content = m_authored.at(id)[*index];
            ASSERT_EQ(Checksum(packet), content.checksum) << where;
            if (content.time != AV_NOPTS_VALUE)
            {
                ASSERT_NEAR(packet->GetPts(), content.time, TOLERANCE) << where;
                ++m_checkedTimes;
            }
            if (packet->GetDts() == AV_NOPTS_VALUE)
                continue;
            const auto last = lastDts.find(id);
            if (last != lastDts.end())
            {
                ASSERT_GT(packet->GetDts(), last->second) << where;
            }
            lastDts[id] = packet->GetDts();
        }
    }

    Proc::IParser& m_parser;
    const Contents& m_authored;
    std::map<int, int> m_pieces;
    size_t m_checkedTimes = 0;
};

TEST(DamagedDisc, EveryPacketKeepsTheTimeOfItsContent)
{
    const Contents authored = ReadAuthoredContents();

    // One unit whose timestamps leap back while its navigation pack goes on, and units whose navigation
    // packs keep only the time elapsed in their cell.
    const DiscCopy leap;
    leap.ShiftUnitTimestamps("VTS_01_1.VOB", DAMAGED_UNIT, UNIT_LEAP);
    const DiscCopy blank;
    blank.BlankUnitTimes("VTS_01_1.VOB");

    for (const std::string& disc : {DiscFolder(), leap.Path(), leap.MakeImage(), blank.Path(), blank.MakeImage()})
    {
        SCOPED_TRACE(disc);
        const ParserPtr parser = Open(TitlePath(disc, 1));
        Judge judge(*parser, authored);
        judge.ReadFromStart();
        // The first target lies in the damaged unit.
        constexpr int64_t TARGETS[] = {2'200'000, 5'000'000, 11'500'000, 14'000'000, 18'300'000};
        for (const int64_t target : TARGETS)
            judge.ReadAfterSeek(target);
        EXPECT_GT(judge.CheckedTimes(), 3000);

        const auto reader = OpenReader(disc);
        for (const int percent : {10, 25, 60, 90})
        {
            std::optional<int> picture;
            EXPECT_TRUE(reader->ExtractTitleInfo({1}, percent, AV_NOPTS_VALUE, [&](const Proc::TitleInfo& info) {
                if (info.frame)
                    picture = PictureNumber(*info.frame);
            }));
            EXPECT_EQ(picture, AUTHORED_TITLES[0].pictureCount * percent / 100) << percent << " %";
        }
    }
}

} // namespace
} // namespace Ostrel::Test
