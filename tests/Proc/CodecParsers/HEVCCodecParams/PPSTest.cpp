/*
 * Spells HEVC picture parameter sets bit by bit and checks how they are read, against FFmpeg or
 * against an expected refusal. A case replaces some pieces of PPSSyntax and leaves the others at
 * their defaults. ParameterSets then puts a VPS and an SPS in front, because a PPS is read against
 * the SPS it names. The last test turns to the store and to what it keeps when records are
 * replaced or refused.
 */
#include "HandMade.h"

namespace Ostrel::Test::HEVC {
namespace {

// Two offset pairs, (-12, 12) and (3, -4), as their count is coded minus one, then the SAO shifts
// 2 and 1. With transform skip on, a block size comes first, which the case has to add.
const std::string RANGE_EXTENSION = " 1 1 ue=1 ue=1 se=-12 se=12 se=3 se=-4 ue=2 ue=1 ";

TEST(HEVCPPS, RareSyntaxAgreesWithFFmpeg)
{
    // The limits follow from SCREEN_SPS: 12-bit luma allows an initial QP offset down to -(26 + 6
    // * 4) = -50. The explicit tiles split 30 x 17 blocks into columns of 5, 10 and the remaining
    // 15, and rows of 8 and the remaining 9.
    const std::pair<const char*, PPSSyntax> cases[] = {
        {"the ends of the ranges",
         {.head = "ue=63 ue=0 1 1 u3=7 1 1",
          .references = "ue=14 ue=13",
          .quantisation = "se=-50 1 0 1 ue=3 se=-12 se=12 1 0 1 1",
          .filters = "0 1 1 0 se=-6 se=6",
          .lists = "0 1 ue=4 1"}},
        {"uniform tiles", {.tiles = "1 1 ue=19 ue=16 1 0"}},
        {"tiles of their own sizes", {.tiles = "1 0 ue=2 ue=1 0 ue=4 ue=9 ue=7 1"}},
        {"scaling lists", {.lists = "1" + SCALING_LISTS + "0 ue=0 0"}},
        {"range extension",
         {.quantisation = "se=0 0 1 0 se=0 se=0 0 0 0 0", .extensions = "1 1000 u4=1 ue=3" + RANGE_EXTENSION + "0101"}},
        {"screen content extension",
         {.extensions =
              "1 1001 u4=0" + RANGE_EXTENSION + "1 1 1 se=-7 se=17 se=-9 1 ue=1 0 ue=4 ue=4 u12=4095 u12=2 u12=3"}},
        {"a monochrome palette", {.extensions = "1 0001 u4=0 0 0 1 ue=2 1 ue=4 u12=1 u12=2"}},
        {"an empty palette", {.extensions = "1 0001 u4=0 0 0 1 ue=0"}},
    };
    for (const auto& [name, syntax] : cases)
        EXPECT_TRUE(AgreesWithFFmpeg(ParameterSets(SCREEN_SPS, syntax))) << name;

    const PPSSyntax busy = {.tiles = "1 0 ue=1 ue=1 0 ue=4 ue=7 1",
                            .extensions = "1 1001 u4=0" + RANGE_EXTENSION + "1 0 1 ue=1 1 ue=4 u12=9"};
    EXPECT_TRUE(AgreesWhenDamaged(ParameterSets(SCREEN_SPS, busy), 2));
}

TEST(HEVCPPS, LeavesSomeExtensionsUnread)
{
    const Units underMain = ParameterSets({}, {.extensions = "1 1000 u4=0 1 0 ue=0 ue=0"});
    // The unit sets this flag, but its range extension is passed over under the Main profile.
    EXPECT_EQ(MakeStore(underMain).FindPPS(0)->cross_component_prediction_enabled_flag, 0);
    EXPECT_TRUE(AgreesWithFFmpeg(underMain, 1));

    const Units multiLayer =
        ParameterSets(SCREEN_SPS, {.extensions = "1 1101 u4=0" + RANGE_EXTENSION + "1 0 ue=0 0  1 0 0"});
    // The screen content part begins with a 1, yet it stands behind the multi-layer extension and
    // stays unread with it.
    EXPECT_EQ(MakeStore(multiLayer).FindPPS(0)->pps_curr_pic_ref_enabled_flag, 0);
    EXPECT_TRUE(AgreesWithFFmpeg(multiLayer, 1));
}

TEST(HEVCPPS, RefusesWhatIsOutOfRange)
{
    // A case has to be well-formed only up to the point of refusal. "nothing raised" marks input
    // that is accepted: 21 tile columns pass, 22 do not. Widths are coded for 20 of the 21, as the
    // last column takes what is left.
    const std::pair<PPSSyntax, const char*> cases[] = {
        {{.head = "ue=64"}, "PPS id out of range"},
        {{.head = "ue=0 ue=16"}, "SPS id out of range"},
        {{.head = "ue=0 ue=1"}, "invalid seq_parameter_set_id in pps"},
        {{.references = "ue=0 ue=15"}, "Too many default refs in PPS"},
        {{.quantisation = "se=0 0 0 1 ue=4"}, "diff_cu_qp_delta_depth is invalid"},
        {{.quantisation = "se=0 0 0 0 se=13"}, "pps_cb_qp_offset out of range"},
        {{.quantisation = "se=0 0 0 0 se=0 se=269"}, "pps_cr_qp_offset out of range"}, // their low bytes are
        {{.quantisation = "se=0 0 0 0 se=-244 se=256 0 0 0 0"}, "nothing raised"},     // checked: 13, 12 and 0
        {{.head = "ue=320"}, "PPS id out of range"},                                   // 64
        {{.tiles = "1 0 ue=20 ue=22 0" + Repeat("ue=1920", 20) + Repeat("ue=1080", 22) + "1"}, "nothing raised"},
        {{.tiles = "1 0 ue=21"}, "num_tile_columns_minus1 out of range"},
        {{.tiles = "1 0 ue=0 ue=23"}, "num_tile_rows_minus1 out of range"},
        {{.tiles = "1 0 ue=1 ue=1 0 ue=1921"}, "column_width_minus1 out of range"},
        {{.tiles = "1 0 ue=1 ue=1 0 ue=0 ue=1081"}, "row_height_minus1 out of range"},
        {{.filters = "1 1 0 0 se=0 se=-7"}, "pps_tc_offset_div2 out of range"},
        {{.lists = "0 0 ue=5"}, "log2_parallel_merge_level_minus2 out of range"},
        {{.extensions = "1 1000 u4=0 0 1 ue=0 ue=6"}, "chroma_qp_offset_list_len_minus1 shall be in the range [0, 5]"},
        {{.extensions = "1 1000 u4=0 0 0 ue=3"}, "log2_sao_offset_scale_luma out of range"},
        {{.extensions = "1 0010 u4=0"}, "pps_3d_extension not implemented"},
        {{.extensions = "1 0001 u4=0 0 1 0 se=0 se=0 se=16"}, "pps_act_cr_qp_offset_plus3 out of range"},
        {{.extensions = "1 0001 u4=0 0 0 1 ue=129"}, "pps_num_palette_predictor_initializers out of range"},
        {{.extensions = "1 0001 u4=0 0 0 1 ue=1 0 ue=30"}, "Invalid value of luma_bit_depth_entry_minus8"},
        {{.extensions = "1 0001 u4=0 0 0 1 ue=1 0 ue=4 ue=0"}, "Invalid value of chroma_bit_depth_entry_minus8"},
    };
    for (const auto& [syntax, message] : cases)
        EXPECT_EQ(Refusal(ParameterSets(SCREEN_SPS, syntax)), message);
    EXPECT_EQ(RaisedMessage([] { HEVC_PPS().Decode(SPSSyntax{}.Make(), {}); }), "NALU is not a PPS");
}

TEST(HEVCStore, KeepsTheLatestSoundRecordOfEachIdInOrder)
{
    // A depth other than 0 raises luma alone, and the differing chroma depth gets the SPS refused.
    const auto makeSPS = [](int id, int width, int depth = 0) {
        return SPSSyntax{.head = fmt::format("u4=0 u3=0 1 {} {} ue={}", Profile(1), LEVEL, id),
                         .format = fmt::format("ue=1 ue={} ue=64 0 ue={} ue=0", width, depth)}
            .Make();
    };
    HEVC_PS store = MakeStore({VPSSyntax{}.Make(), makeSPS(3, 64), makeSPS(1, 128), Hex("4e 01 ff")});
    const auto replaced = store.FindSPS(3);
    store.AddNALU(makeSPS(3, 256));
    EXPECT_THROW(store.AddNALU(makeSPS(3, 512, 2)), BitstreamException);
    EXPECT_THROW(store.AddNALU({}), BitstreamException);

    ASSERT_EQ(store.sps.size(), 2U);
    // Id 1 comes first, although id 3 was added before it.
    EXPECT_EQ(store.sps[0], store.FindSPS(1));
    // The refused SPS of width 512 left the 256 in place. Replacing does not write into the old
    // record, so whoever holds it still sees 64.
    EXPECT_EQ(store.sps[1]->pic_width_in_luma_samples, 256);
    EXPECT_EQ(replaced->pic_width_in_luma_samples, 64);
    EXPECT_EQ(store.FindSPS(0), nullptr);
}

} // namespace
} // namespace Ostrel::Test::HEVC
