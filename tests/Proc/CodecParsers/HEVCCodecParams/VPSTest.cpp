/*
 * Checks the HEVC video parameter set parser and the helpers that classify NAL units. Hand-written
 * bit strings are turned into units, which are either compared with FFmpeg's reading, decoded into
 * a store to look at single fields, or expected to be refused with a given message. The last test
 * holds the type predicates and the name table against each other over the full range of unit
 * types.
 */
#include "HandMade.h"

namespace Ostrel::Test::HEVC {
namespace {

using testing::ElementsAre;

// Id 5 with three layers. Two layer sets of three flags each follow, as the first set is implied
// and not written. Of the three HRDs, the second has a 0 after its layer set index, which leaves
// out the common part, so only its sub-layer fields are present. The third has low delay set, and
// therefore no CPB count before its rate and size.
const VPSSyntax LAYERED = {.head = "u4=5 11 u6=2 u3=0 1 u16=65535",
                           .profiles = Profile(1) + LEVEL,
                           .layerSets = "u6=2 ue=2 110 101",
                           .timing = "1 u32=1001 u32=60000 1 ue=1 ue=3  ue=0" + FULL_HRD + "ue=1 0 1 ue=3 ue=0" +
                                     " ue=2 1 0 1 0 u4=1 u4=2 u5=3 u5=4 u5=5 0 0 1 ue=70000 ue=80000 1",
                           .extension = "1 0110"};

TEST(HEVCVPS, RareSyntaxAgreesWithFFmpeg)
{
    const std::pair<const char*, VPSSyntax> cases[] = {
        {"the highest sub-layer's ordering stands for all", {}},
        {"an ordering for each sub-layer", {.ordering = "1 ue=1 ue=0 ue=9 ue=3 ue=3 ue=0 ue=15 ue=4 ue=70000"}},
        {"sub-layer profiles and levels",
         {.profiles = Profile(1) + LEVEL + "11 10 u12=0" + Profile(2, "u7=0 1 u35=0 1") + "u8=90" +
                      Profile(5, "010101010 1 u33=0 1")}},
        {"layer sets, three HRDs and an extension", LAYERED},
    };
    for (const auto& [name, syntax] : cases)
        EXPECT_TRUE(AgreesWithFFmpeg({syntax.Make()})) << name;
    EXPECT_TRUE(AgreesWhenDamaged({LAYERED.Make()}, 0));
}

TEST(HEVCVPS, KeepsWhatNoTraceShows)
{
    const auto layered = MakeStore({LAYERED.Make()}).FindVPS(5);
    // The second HRD has no common part, so the two values checked below aren't read from bits of
    // its own.
    ASSERT_EQ(layered->hrd_parameters.size(), 3U);
    EXPECT_EQ(layered->hrd_parameters[1].au_cpb_removal_delay_length_minus1, 23);
    EXPECT_EQ(layered->hrd_parameters[1].nal_hrd_parameters_present_flag, 0);

    // The general profile number is 0 and the compatibility flags are 1011, so flags 0, 2 and 3
    // are set. The parser is expected to report 2, the first one set after flag 0. The 48
    // constraint bits land in six bytes, 1001 0000 0001 0000 up to a final 1, hence 0x90, 0x10 and
    // the closing 1.
    const VPSSyntax unnamed = {.profiles = "00 1 u5=0 1011 u28=0 1001 u7=0 1 u35=0 1" + LEVEL + "u16=0",
                               .ordering = "1 ue=1 ue=0 ue=0 ue=3 ue=1 ue=0 ue=4 ue=3 ue=0"};
    const auto vps = MakeStore({unnamed.Make()}).FindVPS(0);
    const HEVCProfile& profile = vps->profile_tier_level.general_profile;
    EXPECT_EQ(profile.profile_idc, 2);
    EXPECT_THAT(profile.profile_compatibility_bytes, ElementsAre(0xB0, 0, 0, 0));
    EXPECT_THAT(profile.constraint_indicator_bytes, ElementsAre(0x90, 0x10, 0, 0, 0, 1));
    // The three sub-layers allow 0, 1 and 3 reordered pictures; the value of the highest one
    // counts.
    EXPECT_EQ(vps->GetMaxNumReorderPics(), 3U);
    EXPECT_TRUE(AgreesWithFFmpeg({unnamed.Make()}, 1));
}

TEST(HEVCVPS, RefusesWhatIsOutOfRange)
{
    // Ends right before cpb_cnt_minus1. The value 288 is 0x120, with a low byte of 32, one above
    // the limit of 31; 256 has a low byte of 0 and passes.
    const std::string hrd = "1 u32=1 u32=25 0 ue=1 ue=0 0 0 1 ue=0 ";
    // Most values lie one past their limit. The pair u6=62 ue=1023 is different: each value is
    // allowed alone, but together they announce 1023 sets of 63 flags, 64449 bits. Reordering is
    // limited by the buffering value before it, so 4 after 3 is refused.
    const std::pair<VPSSyntax, const char*> cases[] = {
        {{.head = "u4=0 11 u6=63 u3=2 0 u16=65535"}, "vps_max_layers_minus1 out of range"},
        {{.head = "u4=0 11 u6=0 u3=7 0 u16=65535"}, "vps_max_sub_layers_minus1 out of range"},
        {{.head = "u4=0 11 u6=0 u3=2 0 u16=65534"}, "vps_reserved_ffff_16bits is not 0xffff"},
        {{.profiles = "u40=1"}, "PTL information too short"},
        {{.profiles = Profile(1), .ordering = ""}, "PTL information too short"},
        {{.ordering = "0 ue=16 ue=0 ue=0"}, "vps_max_dec_pic_buffering_minus1 out of range"},
        {{.ordering = "0 ue=3 ue=4 ue=0"}, "vps_max_num_reorder_pics out of range"},
        {{.layerSets = "u6=63 ue=0"}, "vps_max_layer_id out of range"},
        {{.layerSets = "u6=0 ue=1024"}, "vps_num_layer_sets_minus1 out of range"},
        {{.layerSets = "u6=62 ue=1023"}, "too many layer_id_included_flags"},
        {{.timing = "1 u32=1 u32=25 0 ue=2"}, "vps_num_hrd_parameters out of range"},
        {{.timing = hrd + "ue=288"}, "cpb_cnt_minus1 out of range"},
        {{.timing = hrd + "ue=256" + Repeat("1 ue=0 ue=31", 2)}, "nothing raised"}, // its low byte is checked
    };
    for (const auto& [syntax, message] : cases)
        EXPECT_EQ(Refusal({syntax.Make()}), message);
    EXPECT_EQ(RaisedMessage([] { HEVC_VPS().Decode(SPSSyntax{}.Make()); }), "NALU is not a VPS");
}

TEST(HEVCNALUnit, HasATypeAndAName)
{
    // 0xa7 is 1010 0111; without the top bit and the lowest one, 010011 remains, which is 19.
    EXPECT_EQ(GetHEVCNALUType(Hex("a7")), 19);
    EXPECT_EQ(RaisedMessage<BitstreamException>([] { GetHEVCNALUType({}); }), "Empty NALU");
    // Six bits hold the type, so this covers each possible value. The names serve as the reference
    // for the predicates, and reserved or unspecified names must end in their own number, which
    // would reveal a shifted table.
    for (int type = 0; type < 64; ++type)
    {
        const std::string name = GetHEVCNALUTypeName(type);
        const bool isIDR = name.starts_with("IDR");
        EXPECT_EQ(IsHEVCIDR(type), isIDR) << name;
        EXPECT_EQ(IsHEVCIRAP(type),
                  isIDR || name.starts_with("BLA") || name == "CRA_NUT" || name.starts_with("RSV_IRAP"))
            << name;
        EXPECT_EQ(HevcVclNalTypes.contains(type), type < 32 && !name.starts_with("RSV")) << name;
        if (name.starts_with("RSV") || name.starts_with("UNSPEC"))
        {
            EXPECT_THAT(name, testing::EndsWith(std::to_string(type)));
        }
    }
    EXPECT_EQ(GetHEVCNALUTypeName(64), "");
    // Joined, the two names show that 1 is P and that 3, which is no slice type, adds nothing.
    EXPECT_EQ(GetHEVCSliceTypeName(1) + GetHEVCSliceTypeName(3), "[P]");
}

} // namespace
} // namespace Ostrel::Test::HEVC
