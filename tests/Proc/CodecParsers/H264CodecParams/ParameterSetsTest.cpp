/*
 * Tests how H.264 parameter sets are read, written and stored, with units put together from small
 * pieces of syntax. Valid but rare syntax is compared with FFmpeg, while tolerated oddities and
 * refusals are checked by value or message. A PPS is read in the light of the SPS it names, so the
 * tests add the SPS to the store first. The scaling lists, the slice group limits and the meaning
 * of the last PPS fields all depend on that order.
 */
#include "HandMade.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"

#include <gmock/gmock.h>

namespace Ostrel::Test {
namespace {

using testing::Each;

// hrd_parameters(): the count minus one, the two scales, then a bit rate, a size and a CBR flag
// for each buffer, and last the four length fields. The buffers differ in each value, so a mix-up
// between them shows.
const std::string TWO_BUFFERS = " ue=1 u4=2 u4=3 ue=999 ue=4999 0 ue=1999 ue=3999 1 u5=23 u5=15 u5=7 u5=24 ";
const std::string ONE_BUFFER = " ue=0 u4=1 u4=5 ue=77 ue=88 1 u5=23 u5=15 u5=7 u5=24 ";

// scaling_list() with its present flag: every entry is 8 + delta.
std::string FlatList(int delta)
{
    // The second delta brings the next scale to 0, which ends the list and repeats the last value.
    // FlatList(1) writes 1 and -9: 8 + 1 = 9, then 9 - 9 = 0, so the entries are all 9.
    return " 1 se=" + std::to_string(delta) + " se=" + std::to_string(-8 - delta) + ' ';
}

H264_SPS DecodeSPS(const Bytes& unit)
{
    H264_SPS sps;
    sps.Decode(unit);
    return sps;
}

TEST(H264SPS, RareSyntaxAgreesWithFFmpeg)
{
    const std::pair<const char*, SPSSyntax> cases[] = {
        {"separate colour planes, 14 bits", {.profile = HIGH_444 + "1 ue=6 ue=6 1 0"}},
        {"a cycle of order counts", {.order = "ue=12 ue=1 0 se=-70000 se=3 ue=3 se=2 se=-4 se=100000"}},
        {"the widest picture, with gaps", {.frames = "ue=16 1 ue=1054 ue=8 0 0 1 0"}},
        {"both HRDs", {.vui = "1 0000 1 u32=1001 u32=60000 1 1" + TWO_BUFFERS + "1" + ONE_BUFFER + "0 1 0"}},
        {"the VCL HRD alone", {.vui = "1 0000 0 0 1" + TWO_BUFFERS + "1 0 1 1 ue=2 ue=1 ue=9 ue=8 ue=3 ue=4"}},
    };
    for (const auto& [name, syntax] : cases)
        EXPECT_TRUE(AgreesWithFFmpeg({syntax.Make()})) << name;

    // More profiles whose SPS has the chroma format and bit depth fields. Each is given 4:2:2 at
    // 10 bits, so skipping those fields would throw the rest of the unit out of step.
    for (const int profile : {44, 83, 86, 110, 118, 122, 128, 138})
    {
        const std::string head = "u8=" + std::to_string(profile) + " 000000 00 u8=30 ue=31 ue=2 ue=2 ue=2 0 0";
        EXPECT_TRUE(AgreesWithFFmpeg({SPSSyntax{.profile = head}.Make()})) << profile;
    }
}

TEST(H264SPS, AcceptsTheVUIsOfCarelessEncoders)
{
    // Also where zeros that pad a byte stream follow the stop bit.
    for (const size_t zeros : {0, 1, 3})
    {
        // The VUI breaks off before its timing flag. What was read before that must survive, and
        // the fields behind it count as absent.
        Bytes unit = SPSSyntax{.vui = "1 1 u8=14 000"}.Make();
        unit.resize(unit.size() + zeros);
        const H264_SPS headerOnly = DecodeSPS(unit);
        EXPECT_EQ(headerOnly.vui.header.aspect_ratio_idc, 14) << zeros;
        EXPECT_FALSE(headerOnly.vui.timing_info_present_flag) << zeros;
    }

    // The stop bit is the unit's last, and is taken for pic_struct_present_flag.
    const H264_SPS unfinished =
        DecodeSPS(SPSSyntax{.profile = BASELINE, .order = "ue=1 ue=0 ue=1", .vui = "1 0000 000"}.Make());
    EXPECT_TRUE(unfinished.vui.pic_struct_present_flag);
    EXPECT_FALSE(unfinished.vui.bitstream_restriction_flag);

    const H264_SPS noClock = DecodeSPS(SPSSyntax{.vui = "1 0000 1 u32=1001 u32=0 1 0 0 1 0"}.Make());
    // A time scale of 0 clears only the flag. The tick count is kept and reading goes on, as the
    // later pic_struct_present_flag proves.
    EXPECT_FALSE(noClock.vui.timing_info_present_flag);
    EXPECT_EQ(noClock.vui.num_units_in_tick, 1001U);
    EXPECT_TRUE(noClock.vui.pic_struct_present_flag);
}

TEST(H264SPS, CroppingThatLeavesNothingIsIgnored)
{
    // The offsets are left, right, top and bottom, in units of two luma samples for 4:2:0. The
    // picture is 176 x 144: 80 + 7 units take 174 columns and 1 + 70 take 142 rows, which leaves 2
    // x 2. One more unit on the right leaves no width, and then the valid vertical cropping is
    // dropped too.
    const auto cropped = [](const std::string& offsets) {
        return DecodeSPS(SPSSyntax{.frames = "ue=4 0 ue=10 ue=8 1 1 1 " + offsets}.Make()).GetCroppedPictureSize();
    };
    EXPECT_EQ(cropped("ue=80 ue=7 ue=1 ue=70"), (PictureSize{2, 2}));
    EXPECT_EQ(cropped("ue=80 ue=8 ue=1 ue=1"), (PictureSize{176, 144}));
    EXPECT_EQ(cropped("ue=1 ue=1 ue=65535 ue=65535"), (PictureSize{176, 144}));
}

TEST(H264SPS, RefusesValuesOutOfRange)
{
    // The syntax breaks off at or soon after the bad value, so a check made too late would report
    // the end of the stream instead.
    const std::pair<std::string, const char*> cases[] = {
        {"u8=66 u8=0 u8=30 ue=256", "seq_parameter_set_id out of range"},
        {HIGH + "ue=4", "chroma_format_idc out of range"},
        {HIGH + "ue=1 ue=7", "bit_depth_luma_minus8 out of range"},
        {HIGH + "ue=1 ue=2 ue=0", "Different chroma and luma bit depth"},
        {HIGH + "ue=1 ue=0 ue=0 0 1 1 se=-128 se=127 se=128", "Delta scale is invalid"},
        {BASELINE + "ue=13", "log2_max_frame_num_minus4 out of range (0-12)"},
        {BASELINE + "ue=0 ue=0 ue=13", "log2_max_pic_order_cnt_lsb_minus4 out of range (0-12)"},
        {BASELINE + "ue=0 ue=3", "illegal pic_order_cnt_type"},
        {BASELINE + "ue=0 ue=2 ue=17", "too many reference frames"},
        {BASELINE + "ue=0 ue=2 ue=1 0 ue=1056", "pic_width_in_mbs_minus1 out of range"},
        {BASELINE + "ue=0 ue=2 ue=1 0 ue=1055 ue=1056", "pic_height_in_map_units_minus1 out of range"},
        {BASELINE + "ue=0 ue=2 ue=1 0 ue=0 ue=0 110 1 0000 0 1 ue=32", "cpb_cnt_minus1 out of range"},
        {BASELINE + "ue=0 ue=2 ue=1 0 ue=0 ue=0 110 1 0000 0000 1 1 1111 ue=17 ue=17",
         "max_num_reorder_frames out of range"},
        {BASELINE, "End of stream"},
    };
    for (const auto& [syntax, message] : cases)
        EXPECT_EQ(RaisedMessage<BitstreamException>([&] { DecodeSPS(MakeNalu("67", syntax)); }), message);
    EXPECT_EQ(RaisedMessage([] { DecodeSPS(PPSSyntax{}.Make()); }), "NALU is not a SPS");
}

TEST(H264SPS, RefusesToWriteWhatItCannot)
{
    const auto refusal = [](const H264_SPS& sps) {
        H26xBitstreamBuilder builder(true);
        return RaisedMessage<BitstreamException>([&] { sps.Append(builder); });
    };
    // Scaling lists can be read but not written, and writing raises instead of leaving them out.
    // The buffer count is checked on writing as well as on reading.
    EXPECT_EQ(refusal({.profile_idc = H264_PROFILE_HIGH, .seq_scaling_matrix_present_flag = 1}),
              "Feature not implemented");
    EXPECT_EQ(refusal({.vui_parameters_present_flag = 1,
                       .vui = {.nal_hrd_parameters_present_flag = 1, .nal_hrd = {.cpb_cnt_minus1 = 32}}}),
              "cpb_cnt_minus1 out of range");
}

TEST(H264ScalingLists, FallBackAsTable72Says)
{
    // Lists 0, 4, 7 and 8 are given, and list 1 asks for the default.
    const SPSSyntax sps{.profile = HIGH_444 + "0 ue=0 ue=0 0 1" + FlatList(1) + "1 se=-8 0 0" + FlatList(2) + "0 0" +
                                   FlatList(3) + FlatList(4) + "0 0 0"};
    const PPSSyntax pps{.tail = "se=0 se=0 se=0 0 0 0 1 1 0 0 0" + FlatList(5) + "0 0 0 0 0 0 0 0 se=0"};
    EXPECT_TRUE(AgreesWithFFmpeg({sps.Make(), pps.Make()}, 1));
    const H264_PS store = MakeStore(sps, pps);

    // A list is told by its last entry; the defaults end in 42 (intra), 34 (inter 4x4) and 35 (inter 8x8).
    const auto lastEntries = [](const auto& set) {
        Bytes entries;
        for (const auto& list : set->ScalingList4x4)
            entries.push_back(list.back());
        for (const auto& list : set->ScalingList8x8)
            entries.push_back(list.back());
        return entries;
    };
    // The 8x8 lists are held intra first: 6, 8, 10, then 7, 9, 11. List 2 takes the default that
    // list 1 asked for, list 3 starts the inter lists with its own default, and list 5 follows
    // list 4. List 6 is the default, 10 follows 8 with 12, and 9 and 11 follow 7 with 11.
    EXPECT_EQ(lastEntries(store.sps[0]), (Bytes{9, 42, 42, 34, 10, 10, 42, 12, 12, 11, 11, 11}));
    // The first list of each kind falls back to the SPS, the others to the list before them in the
    // PPS. So lists 1 and 2 are 9, from list 0, and not the SPS's 42. Lists 8 and 10 are 42, from
    // list 6, and not its 12.
    EXPECT_EQ(lastEntries(store.pps[0]), (Bytes{9, 9, 9, 13, 13, 13, 42, 42, 42, 11, 11, 11}));
    EXPECT_EQ(lastEntries(MakeStore(sps).pps[0]), lastEntries(store.sps[0]));

    const H264_PS flat = MakeStore({}, {.tail = "se=0 se=0 se=0 0 0 0 0 1 000000 se=0"});
    EXPECT_THAT(lastEntries(flat.sps[0]), Each(16));
    // An SPS without a matrix is flat, yet a PPS that announces a matrix with no lists falls back
    // to the defaults, not to flat. With the 8x8 transform off only six flags are read, and the
    // 8x8 lists stay at 16.
    EXPECT_EQ(lastEntries(flat.pps[0]), (Bytes{42, 42, 42, 34, 34, 34, 16, 16, 16, 16, 16, 16}));
}

TEST(H264PPS, SliceGroupsAgreeWithFFmpeg)
{
    // The picture has 99 map units, so 98 is the largest run or position. In type 6 the width of
    // an id depends on the group count: one bit for two groups, two for four, three for five. Each
    // of those maps repeats three ids 33 times to reach 99.
    const std::string maps[] = {
        "ue=2 ue=0 ue=5 ue=98 ue=0",
        "ue=7 ue=1",
        "ue=2 ue=2 ue=0 ue=24 ue=30 ue=98",
        "ue=1 ue=3 1 ue=98",
        "ue=1 ue=5 0 ue=6",
        "ue=1 ue=6 ue=98" + Repeat("0 1 1", 33),
        "ue=3 ue=6 ue=98" + Repeat("11 00 10", 33),
        "ue=4 ue=6 ue=98" + Repeat("100 001 011", 33),
    };
    for (const std::string& map : maps)
        EXPECT_TRUE(AgreesWithFFmpeg({SPSSyntax{}.Make(), PPSSyntax{.groups = map}.Make()})) << map;
}

TEST(H264PPS, IgnoresTheHighProfilesFieldsInAnOlderProfile)
{
    const PPSSyntax pps{.tail = "se=0 se=0 se=-12 0 0 0 1 0 se=12"};
    EXPECT_EQ(MakeStore({}, pps).pps[0]->second_chroma_qp_index_offset, 12);
    EXPECT_EQ(MakeStore({.profile = "u8=77 u8=0 u8=30 ue=0"}, pps).pps[0]->second_chroma_qp_index_offset, 12);
    // The PPS bytes are the same throughout, and only the SPS differs. Where the fields at the end
    // are ignored, the second chroma offset takes the value of the first, -12.
    EXPECT_EQ(MakeStore({.profile = BASELINE}, pps).pps[0]->second_chroma_qp_index_offset, -12);
}

TEST(H264PPS, TakesNoFieldFromTheZerosThatPadAByteStream)
{
    // In 80 the first bit is the stop bit, so nothing optional follows, whatever the number of
    // zeros behind it. b0 is 1011: the transform flag, no matrix, an offset of 0, then the stop
    // bit.
    const std::pair<const char*, int> cases[] = {
        {"68 ee 3c 80 00", 0},
        {"68 ee 3c 80 00 00 00", 0},
        {"68 ee 3c b0 00", 1},
    };
    H264_PS store = MakeStore();
    for (const auto& [unit, transform_8x8_mode_flag] : cases)
    {
        store.AddNALU(Hex(unit));
        EXPECT_EQ(store.pps[0]->transform_8x8_mode_flag, transform_8x8_mode_flag) << unit;
    }
}

TEST(H264PPS, RefusesValuesOutOfRange)
{
    // The limits come from the stored SPS of 99 map units: 98 is the highest index, and the size
    // of an explicit map must be exactly 98, so 97 is refused too. Of five groups, id 5 (101) is
    // one too many.
    const std::pair<PPSSyntax, const char*> cases[] = {
        {{.head = "ue=256"}, "pic_parameter_set_id out of range"},
        {{.head = "ue=0 ue=1"}, "invalid seq_parameter_set_id in pps"},
        {{.groups = "ue=8"}, "num_slice_groups_minus1 out of range"},
        {{.groups = "ue=1 ue=7"}, "slice_group_map_type out of range"},
        {{.groups = "ue=1 ue=0 ue=99"}, "run_length_minus1 out of range"},
        {{.groups = "ue=1 ue=2 ue=0 ue=99"}, "bottom_right out of range"},
        {{.groups = "ue=1 ue=4 0 ue=99"}, "slice_group_change_rate_minus1 out of range"},
        {{.groups = "ue=1 ue=6 ue=97"}, "pic_size_in_map_units_minus1 out of range"},
        {{.groups = "ue=4 ue=6 ue=98 101"}, "slice_group_id out of range"},
        {{.prediction = "ue=32"}, "num_ref_idx_l0_default_active_minus1 out of range"},
        {{.prediction = "ue=31 ue=32"}, "num_ref_idx_l1_default_active_minus1 out of range"},
        {{.tail = "se=0 se=0 se=13"}, "chroma_qp_index_offset out of range"},
    };
    H264_PS store = MakeStore();
    const auto before = store.pps;
    for (const auto& [syntax, message] : cases)
        EXPECT_EQ(RaisedMessage<BitstreamException>([&] { store.AddNALU(syntax.Make()); }), message);
    // A refused unit must leave the store as it was, although most of these carry the id of the
    // PPS already there.
    EXPECT_EQ(store.pps, before);
}

TEST(H264Store, KeepsOneRecordForEachIdInOrder)
{
    H264_PS store;
    const auto add = [&](int id, int level) {
        store.AddNALU(
            SPSSyntax{.profile = "u8=66 u8=0 u8=" + std::to_string(level) + " ue=" + std::to_string(id)}.Make());
    };
    add(3, 10);
    // Holds the old record across its replacement: a new SPS with the same id takes its place and
    // does not overwrite it, so a holder still sees level 10.
    const auto replaced = store.FindSPS(3);
    add(1, 20);
    add(3, 30);
    // An access unit delimiter is passed over without an error, whereas an empty unit raises.
    store.AddNALU(Hex("09 f0"));

    ASSERT_EQ(store.sps.size(), 2U);
    // The order is by id and not by arrival: id 1 came second but stands first.
    EXPECT_EQ(store.sps[0]->level_idc, 20);
    EXPECT_EQ(store.sps[1]->level_idc, 30);
    EXPECT_EQ(replaced->level_idc, 10);
    EXPECT_EQ(store.FindSPS(2), nullptr);
    EXPECT_THROW(store.AddNALU({}), BitstreamException);
}

} // namespace
} // namespace Ostrel::Test
