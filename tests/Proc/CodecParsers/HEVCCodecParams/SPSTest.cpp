/*
 * Spells HEVC sequence parameter sets bit by bit and checks how they are read, and how they are
 * written again. Cases replace pieces of SPSSyntax, and WithVPS puts the VPS in front that the SPS
 * refers to. Accepted syntax is compared with FFmpeg, refused syntax with its message, and Decode
 * gives the record where single fields matter. Further tests cover predicted reference picture
 * sets, the two layouts of the VUI, cropping, and the checks that guard writing.
 */
#include "HandMade.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"

namespace Ostrel::Test::HEVC {
namespace {

// The 1 announces a VUI, four zeros leave out its first optional parts, and three more are plain
// flags. A case goes on from the display window flag.
const std::string VUI_HEAD = "1 0000 000 ";

Units WithVPS(const SPSSyntax& sps)
{
    return {VPSSyntax{}.Make(), sps.Make()};
}

HEVC_SPS Decode(const SPSSyntax& syntax)
{
    // Returns a copy, as the store is a temporary. at() throws if no SPS was kept.
    return *MakeStore(WithVPS(syntax)).sps.at(0);
}

// The differences in picture order count, with a "?" after those that the current picture does not use.
std::string Describe(const HEVCShortTermRefPicSet& set)
{
    // Distances are stored minus one and count from the picture before, so 0 and 1 on the negative
    // side give -1 and then -3.
    std::string text;
    for (int i = 0, poc = 0; i < set.num_negative_pics; ++i)
        text += fmt::format("{}{} ", poc -= set.delta_poc_s0_minus1[i] + 1, set.used_by_curr_pic_s0_flag[i] ? "" : "?");
    for (int i = 0, poc = 0; i < set.num_positive_pics; ++i)
        text += fmt::format("{}{} ", poc += set.delta_poc_s1_minus1[i] + 1, set.used_by_curr_pic_s1_flag[i] ? "" : "?");
    return text;
}

TEST(HEVCSPS, RareSyntaxAgreesWithFFmpegAndIsWrittenAgain)
{
    // Lengths and repeats depend on earlier pieces. In the first case the 0 after ue=12 says that
    // one ordering triple serves the three sub-layers. The long-term pictures take 12 bits each
    // because the default ordering codes 8, and 8 + 4 = 12.
    const std::pair<const char*, SPSSyntax> cases[] = {
        {"sub-layers with one ordering",
         {.head =
              "u4=0 u3=2 0" + Profile(1) + LEVEL + "01 11 u12=0 u8=60" + Profile(2, "u7=0 1 u35=0 1") + "u8=90 ue=15",
          .ordering = "ue=12 0 ue=5 ue=3 ue=7",
          .vui = VUI_HEAD + "0 1 u32=1 u32=50 0 1  0 1 0 u4=1 u4=2 u5=3 u5=4 u5=5" +
                 "  1 ue=0 ue=0 ue=5 ue=6 1  0 0 1 ue=7 ue=8 0  0 0 0 ue=0 ue=9 ue=10 1  0"}},
        {"separate colour planes", {.format = "ue=3 1 ue=64 ue=64 1 ue=1 ue=2 ue=3 ue=4 ue=8 ue=8"}},
        {"monochrome with two depths", {.format = "ue=0 ue=64 ue=64 0 ue=2 ue=0"}},
        {"scaling lists and PCM", {.tools = "1 1" + SCALING_LISTS + "1 1 1 u4=7 u4=4 ue=0 ue=2 1"}},
        {"predicted sets and long-term pictures",
         {.shortTerm = THREE_SETS, .longTerm = "1 ue=2 u12=4095 1 u12=7 0 1 1"}},
        {"all of the VUI",
         {.vui = VUI_HEAD + "1 ue=1 ue=2 ue=3 ue=4 1 u32=1001 u32=60000 1 ue=1 1" + FULL_HRD +
                 "1 101 ue=4095 ue=2 ue=1 ue=15 ue=14"}},
        {"range and screen content extensions", SCREEN_SPS},
        {"a monochrome palette",
         {.format = "ue=0 ue=64 ue=64 0 ue=0 ue=0", .extensions = "1 0001 u4=0 0 1 ue=3 ue=4 1 ue=0 u8=200 u2=0 0"}},
    };
    for (const auto& [name, syntax] : cases)
        EXPECT_TRUE(AgreesWithFFmpeg(WithVPS(syntax))) << name;
    EXPECT_TRUE(AgreesWhenDamaged(
        WithVPS({.shortTerm = THREE_SETS, .extensions = "1 1001 u4=0 110100101 1 1 ue=3 ue=4 0 u2=2 1"}), 1));

    for (int idc = 4; idc <= 11; ++idc)
    {
        // The 44 bits after the source flags are nine constraints, the 14-bit flag, 33 reserved
        // bits and the last flag. Where a profile does not define one of the two flags, its bit is
        // reserved and stays 0: profile 10 has the first but not the last, profile 4 the reverse.
        const bool has14Bit = idc == 5 || idc >= 9;
        const bool hasInbld = idc <= 5 || idc == 9 || idc == 11;
        const std::string profile = Profile(idc, fmt::format("110010011 {:d} u33=0 {:d}", has14Bit, hasInbld));
        EXPECT_TRUE(AgreesWithFFmpeg(WithVPS({.head = "u4=0 u3=0 1" + profile + LEVEL + "ue=0"}))) << idc;
    }
}

TEST(HEVCSPS, HigherLayersAgreeWithFFmpeg)
{
    // The second header byte, 09, is layer 1 with temporal id 0. In such a layer a 7 in place of
    // the sub-layer count selects the short form, which has no profile, level or picture size and
    // points to a representation format, here 3.
    const SPSSyntax multiLayer = {.header = "42 09",
                                  .head = "u4=0 u3=7 ue=1",
                                  .format = "1 u8=3",
                                  .ordering = "ue=8",
                                  .tools = "1 1 u6=5 1 0 0",
                                  .extensions = "1 0100 u4=0 1"};
    EXPECT_TRUE(AgreesWithFFmpeg(WithVPS(multiLayer), 1));
    EXPECT_TRUE(AgreesWhenDamaged(WithVPS(multiLayer), 1));
    EXPECT_TRUE(AgreesWithFFmpeg(WithVPS({.header = "42 09"}), 1));
    EXPECT_TRUE(AgreesWithFFmpeg(WithVPS({.extensions = "1 0000 u4=3 0110"}), 1));

    // FFmpeg reads no 3D extension. The one after it shows that we passed over the right bits.
    const HEVC_SPS sps = Decode({.extensions = "1 0111 u4=0 0  00 ue=3 0000 000 ue=2 00000  1 0 u2=2 1"});
    // Both values come from the final group "1 0 u2=2 1". One bit too many or too few in the 3D
    // part would shift them.
    EXPECT_EQ(sps.sps_curr_pic_ref_enabled_flag, 1);
    EXPECT_EQ(sps.motion_vector_resolution_control_idc, 2);
}

TEST(HEVCSPS, PredictedSetsAreMadeExplicit)
{
    const HEVC_SPS sps = Decode({.shortTerm = THREE_SETS});
    EXPECT_EQ(Describe(sps.st_ref_pic_set[0]), "-1 -3 2 ");
    // The first set is moved by -1: -1 becomes -2, -3 is dropped by its flags 00, 2 becomes 1, and
    // the fourth flag adds the shift itself, -1.
    EXPECT_EQ(Describe(sps.st_ref_pic_set[1]), "-1 -2 1 ");
    // The second set is moved by +1: -1 becomes 0, which is the current picture and drops out, -2
    // becomes -1, 1 becomes 2, and the shift itself joins as 1 with flags 01, kept but not in use.
    EXPECT_EQ(Describe(sps.st_ref_pic_set[2]), "-1 1? 2 ");

    // A slice's own set, from the first set of the SPS: pictures change sides and keep their flags.
    const std::pair<const char*, const char*> cases[] = {
        {"1 ue=2 0 ue=3 1 01 1 1", "1? 3 4 6 "},
        {"1 ue=2 1 ue=2 1 1 01 1", "-1? -3 -4 -6 "},
    };
    // ue=2 goes back three sets from the end, to {-1, -3, 2}. The first case moves it by +4: 3, 1,
    // 6 and the shift 4, where 01 marks the 1 as unused. The second moves it by -3: -4, -6, -1 and
    // -3.
    for (const auto& [syntax, pictures] : cases)
    {
        const Bytes coded = MakeNalu("02 01", syntax);
        // The reader starts behind the two header bytes. This unit holds a set alone, not a whole
        // slice header.
        BitsReader reader(Nalu(coded).subspan(2));
        HEVCShortTermRefPicSet set{};
        set.Decode(reader, sps);
        EXPECT_EQ(Describe(set), pictures);

        H26xBitstreamBuilder builder(true);
        builder.BeginNALU(HEVC_NALU_TRAIL_R);
        set.Append(builder, sps);
        builder.FinishNALU();
        // The bytes match the predicted form, so a decoded set has to keep its coded syntax beside
        // the explicit pictures.
        EXPECT_EQ(ToBytes(builder.GetBytes()), coded);

        // 3 would go back four sets where the SPS has three.
        set.delta_idx_minus1 = 3;
        EXPECT_EQ(RaisedMessage([&] { set.Append(builder, sps); }),
                  "Invalid value of delta_idx_minus1 in slice header RPS");
    }
}

TEST(HEVCSPS, ReadsTheEarlyVUILayoutAndWritesTheStandardOne)
{
    // Each tail begins with the timing flag, as the early layout has no window flag. In the first,
    // 1001 in 32 bits starts with 22 zeros, which a window offset would not.
    const std::pair<const char*, const char*> cases[] = {
        {"twenty zeros where the window would be", "1 u32=1001 u32=60000 0 0 0"},
        {"too few bits for the timing after a window", "1 ue=3 ue=3 ue=0 ue=0 1 u19=0 u32=60000 0 0 0"},
        {"the stop bit where the restrictions would begin", "1 ue=255 ue=255 ue=255 u13=16 1 ue=0 0 0"},
        {"too few bits for the timing without a window", "0 1 101 ue=0 ue=2 ue=1 ue=15 ue=15"},
    };
    for (const auto& [name, tail] : cases)
    {
        H26xBitstreamBuilder builder(true);
        Decode({.vui = VUI_HEAD + tail}).Append(builder);
        // The expected SPS has one bit more, a window flag of 0 before the tail.
        EXPECT_EQ(ToBytes(builder.GetBytes()), SPSSyntax{.vui = VUI_HEAD + "0 " + tail}.Make()) << name;
    }

    // Read with a window flag, this VUI would leave nothing for the rest of the SPS.
    BitsReader reader(Bits("0 1 0 1 101 0 0 0  000  0 0 0"));
    HEVC_VUI{}.Decode(reader, 0);
    // Of the last three zeros, two are the timing and restriction flags, and the third is left for
    // the SPS.
    EXPECT_EQ(reader.BitsRemaining(), 1U);

    // A set bit and twenty zeros after the three flags stand for the timing only with 68 bits or more left.
    // With 67, they are a window of 65535 columns on the left.
    const std::string zeros(20, '0');
    for (const bool early : {false, true})
    {
        // 5 + 7 + 68 and 6 + 7 + 67 both make 80 bits.
        const size_t filler = early ? 5 : 6; // up to a whole byte
        BitsReader bits(Bits(std::string(filler, '1') + "0000 000 1" + zeros + "1" + zeros + "111 00" + zeros +
                             (early ? "0" : "")));
        bits.SkipBits(filler);
        HEVC_VUI vui{};
        vui.Decode(bits, 0);
        EXPECT_EQ(vui.default_display_window_flag, early ? 0 : 1);
        // As a window, twenty zeros, a 1 and twenty zeros code 2^20 - 1, whose low 16 bits are
        // 65535. The three ones are the other offsets, 00 ends the VUI, and the last 20 bits
        // remain.
        EXPECT_EQ(vui.def_disp_win_left_offset, early ? 0 : 65535);
        EXPECT_EQ(vui.vui_timing_info_present_flag, early ? 1 : 0);
        // As timing, the first 32 bits are twenty zeros, a 1 and eleven zeros, so 2^11 = 2048. The
        // next 32 hold 111 above twenty zeros, 7 * 2^20 = 7340032. Three flags use up the rest: 1
        // + 32 + 32 + 3 = 68.
        EXPECT_EQ(vui.vui_num_units_in_tick, early ? 2048U : 0U);
        EXPECT_EQ(vui.vui_time_scale, early ? 7340032U : 0U);
        EXPECT_EQ(bits.BitsRemaining(), early ? 0U : 20U);
    }
}

TEST(HEVCSPS, CropsInUnitsOfChromaSamples)
{
    // Offsets 1 and 2 take 3 columns off a monochrome picture, 1920 - 3 = 1917, but 6 with 4:2:0
    // or 4:2:2. The 4 rows double only with 4:2:0. In the last case (500 + 41) * 2 = 1082 exceeds
    // the height, and the width stays uncropped too.
    const std::pair<const char*, PictureSize> cases[] = {
        {"ue=0 ue=1920 ue=1080 1 ue=1 ue=2 ue=0 ue=4", {1917, 1076}},
        {"ue=1 ue=1920 ue=1080 1 ue=1 ue=2 ue=0 ue=4", {1914, 1072}},
        {"ue=2 ue=1920 ue=1080 1 ue=1 ue=2 ue=0 ue=4", {1914, 1076}},
        {"ue=1 ue=1920 ue=1080 1 ue=65535 ue=65535 ue=0 ue=4", {1920, 1080}},
        {"ue=1 ue=1920 ue=1080 1 ue=1 ue=2 ue=500 ue=41", {1920, 1080}},
    };
    for (const auto& [format, size] : cases)
        EXPECT_EQ(Decode({.format = std::string(format) + " ue=0 ue=0"}).GetCroppedPictureSize(), size) << format;
}

TEST(HEVCSPS, RefusesWhatIsOutOfRange)
{
    const std::string fifteen = Repeat("ue=0 1", 15);
    // The reference sets stop at 15 pictures a side. In the two cases with fifteen, a set of 15 +
    // 1 pictures is too large to predict from, while one of 15 may be used, but its 16 set flags
    // then give the 16 negative pictures -1 to -16. The first set of an SPS has no prediction
    // flag, so just the 63 after it start with a 0.
    const std::pair<SPSSyntax, const char*> cases[] = {
        {{.header = "42 00"}, "nuh_temporal_id_plus1 out of range"},
        {{.head = "u4=1"}, "invalid sps_video_parameter_set_id in sps"},
        {{.head = "u4=0 u3=3"}, "sps_max_sub_layers_minus1 out of range"},
        {{.head = "u4=0 u3=0 0"},
         "Invalid stream: sps_temporal_id_nesting_flag must be 1 if sps_max_sub_layers_minus1 is 0"},
        {{.head = "u4=0 u3=0 1" + Profile(1) + LEVEL + "ue=16"}, "sps_seq_parameter_set_id out of range"},
        {{.format = "ue=4"}, "chroma_format_idc out of range"},
        {{.format = "ue=260"}, "chroma_format_idc out of range"},         // its low byte is checked:
        {{.format = "ue=257 ue=64 ue=64 0 ue=0 ue=0"}, "nothing raised"}, // 4 and 1
        {{.format = "ue=1 ue=64 ue=64 0 ue=9 ue=9"}, "bit_depth_luma_minus8 out of range"},
        {{.format = "ue=0 ue=64 ue=64 0 ue=0 ue=9"}, "bit_depth_chroma_minus8 out of range"},
        {{.format = "ue=1 ue=64 ue=64 0 ue=2 ue=0"}, "Different chroma and luma bit depth"},
        {{.ordering = "ue=13"}, "log2_max_pic_order_cnt_lsb_minus4 out of range (0-12)"},
        {{.ordering = "ue=0 1 ue=16"}, "sps_max_dec_pic_buffering_minus1 out of range"},
        {{.ordering = "ue=0 1 ue=2 ue=3"}, "sps_max_num_reorder_pics out of range"},
        {{.blocks = "ue=28"}, "log2_min_luma_coding_block_size_minus3 out of range"},
        {{.blocks = "ue=0 ue=31"}, "log2_diff_max_min_luma_coding_block_size out of range"},
        {{.blocks = "ue=0 ue=3 ue=1"}, "Invalid value for log2_min_luma_transform_block_size_minus2"},
        {{.tools = "1 1 0 ue=256"}, "Invalid delta in scaling list data"},
        {{.tools = "1 1" + Repeat("0 ue=0", 19) + "0 ue=2"}, "Invalid delta in scaling list data"},
        {{.tools = "1 1" + Repeat("0 ue=0", 12) + "1 se=-8"}, "scaling_list_dc_coef_minus8 out of range"},
        {{.tools = "1 1 1 se=128"}, "scaling_list_delta_coeff out of range"},
        {{.tools = "0 0 0 1 u4=8"}, "pcm_sample_bit_depth_luma_minus1 out of range"},
        {{.shortTerm = "ue=64 ue=0 ue=0" + Repeat("0 ue=0 ue=0", 63)}, "nothing raised"},
        {{.shortTerm = "ue=65"}, "Too many short term RPS"},
        {{.shortTerm = "ue=1 ue=0 ue=16"}, "Too many refs in a short term RPS"},
        {{.shortTerm = "ue=1 ue=1 ue=0 ue=32767"}, "Invalid value of delta_poc_s0_minus1"},
        {{.shortTerm = "ue=2 ue=0 ue=0 1 0 ue=32767"}, "Invalid value of abs_delta_rps_minus1"},
        {{.shortTerm = "ue=2 ue=15 ue=1" + fifteen + "ue=0 1 1"}, "num_delta_pocs out of range"},
        {{.shortTerm = "ue=2 ue=15 ue=0" + fifteen + "1 1 ue=0 u16=65535"},
         "Invalid stream: short-term ref pic set contains too many pictures"},
        {{.longTerm = "1 ue=33"}, "Too many long term ref pics"},
        {{.extensions = "1 0001 u4=0 0 1 ue=3 ue=4 1 ue=128"}, "sps_num_palette_predictor_initializers out of range"},
    };
    for (const auto& [syntax, message] : cases)
        EXPECT_EQ(Refusal(WithVPS(syntax)), message);

    // The usual VPS has its nesting flag at 0, so this check needs one with a 1.
    EXPECT_EQ(
        Refusal({VPSSyntax{.head = "u4=0 11 u6=0 u3=2 1 u16=65535"}.Make(), SPSSyntax{.head = "u4=0 u3=1 0"}.Make()}),
        "Invalid stream: sps_temporal_id_nesting_flag must be 1 if vps_temporal_id_nesting_flag is 1");
    EXPECT_EQ(RaisedMessage([] { HEVC_SPS().Decode(PPSSyntax{}.Make(), {}); }), "NALU is not a SPS");
}

TEST(HEVCSPS, IsNotWrittenWithACountBeyondItsArrayOrAnExtensionThatWasNotKept)
{
    // Each part that a change touches has to be present, or its check would not be reached. The
    // long-term list is switched on with no entries, and the HRD brings the buffer counts.
    SPSSyntax syntax = SCREEN_SPS;
    syntax.shortTerm = THREE_SETS;
    syntax.longTerm = "1 ue=0 0 0";
    syntax.vui = VUI_HEAD + "0 1 u32=1 u32=25 0 1" + FULL_HRD + "0";

    const std::pair<void (*)(HEVC_SPS&), const char*> cases[] = {
        {[](HEVC_SPS& sps) { sps.sps_max_sub_layers_minus1 = 7; }, "sps_max_sub_layers_minus1 out of range"},
        {[](HEVC_SPS& sps) { sps.num_short_term_ref_pic_sets = 65; }, "Too many short term RPS"},
        {[](HEVC_SPS& sps) { sps.st_ref_pic_set[0].num_negative_pics = 16; }, "Too many refs in a short term RPS"},
        {[](HEVC_SPS& sps) { sps.st_ref_pic_set[1].num_negative_pics = 255; }, "num_delta_pocs out of range"},
        {[](HEVC_SPS& sps) { sps.num_long_term_ref_pics_sps = 33; }, "Too many long term ref pics"},
        {[](HEVC_SPS& sps) { sps.vui.hrd_parameters.cpb_cnt_minus1[0] = 31; }, "cpb_cnt_minus1 out of range"},
        {[](HEVC_SPS& sps) { sps.vui.hrd_parameters.cpb_cnt_minus1[0] = 32; }, "cpb_cnt_minus1 out of range"},
        {[](HEVC_SPS& sps) { sps.sps_num_palette_predictor_initializers_minus1 = 128; },
         "sps_num_palette_predictor_initializers out of range"},
        {[](HEVC_SPS& sps) { sps.sps_multilayer_extension_flag = 1; },
         "Support for sps_multilayer_extension_flag is not implemented"},
        {[](HEVC_SPS& sps) { sps.sps_3d_extension_flag = 1; }, "Support for sps_3d_extension_flag is not implemented"},
        {[](HEVC_SPS& sps) { sps.sps_extension_4bits = 1; }, "Support for sps_extension_4bits is not implemented"},
    };
    for (const auto& [change, message] : cases)
    {
        // Decoded anew for each case, so that one change does not carry over into the next.
        HEVC_SPS sps = Decode(syntax);
        change(sps);
        H26xBitstreamBuilder builder(true);
        EXPECT_EQ(RaisedMessage<BitstreamException>([&] { sps.Append(builder); }), message);
    }
}

} // namespace
} // namespace Ostrel::Test::HEVC
