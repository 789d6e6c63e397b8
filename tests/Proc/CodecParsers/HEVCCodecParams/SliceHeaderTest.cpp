/*
 * Builds HEVC slice headers bit by bit and checks how the parser reads or refuses them. A case
 * couples the syntax of an SPS and a PPS with a NAL header and the slice's own bits, because the
 * parameter sets decide which slice fields exist and how wide they are. Accepted cases go as a
 * list of units to a comparison with FFmpeg, also in damaged form. Refused cases first load the
 * parameter sets into a store, then decode the slice against it and compare the exception's
 * message.
 */
#include "HandMade.h"

namespace Ostrel::Test::HEVC {
namespace {

// The unit type sits in bits 1 to 6 of the first byte: 0x02 gives 1, 0x26 gives 19 and 0x2a gives
// 21. The type matters to the syntax: IDR and CRA slices carry one more flag after the first bit,
// and IDR slices carry no picture order count.
constexpr const char* TRAIL = "02 01";
constexpr const char* IDR = "26 01";
constexpr const char* CRA = "2a 01";

// Three short-term sets and three long-term candidates make each index two bits wide, so that a
// slice can also write the index 3, which is out of range. Picture order counts take 12 bits,
// hence the u12 fields here and in the slices.
const SPSSyntax WITH_SETS = {
    .tools = "0 0 1 0", .shortTerm = THREE_SETS, .longTerm = "1 ue=3 u12=4095 1 u12=7 0 u12=9 1 1 0"};
// Turns on dependent segments, the output flag, two extra header bits and list modification, so
// the slices that use it must write those fields. Without an override, list 0 has two active
// entries and list 1 has three, since the counts are stored minus one.
const PPSSyntax WITH_OPTIONS = {
    .head = "ue=0 ue=0 1 1 u3=2 0 1", .references = "ue=1 ue=2", .filters = "0 0", .lists = "0 1 ue=0 0"};
const PPSSyntax PLAIN = {.filters = "0 0"};
const PPSSyntax SELF_REFERENCE = {.filters = "0 0", .extensions = "1 0001 u4=0 1 0 0"};

struct Case
{
    // A label for the accepted cases, but the exact exception message expected for the refused
    // ones.
    const char* text;
    SPSSyntax sps;
    PPSSyntax pps;
    const char* header;
    std::string syntax;

    // FFmpeg wants some slice data behind the header.
    Bytes MakeSlice() const
    {
        Bytes slice = MakeNalu(header, syntax);
        slice.insert(slice.end(), 4, 0xA5);
        return slice;
    }

    Units MakeUnits() const
    {
        Units units = ParameterSets(sps, pps);
        units.push_back(MakeSlice());
        return units;
    }
};

// Block addresses run from 0 to 509 in nine bits, and a dependent segment ends its own syntax
// right after the address. In the B case, delta_idx_minus1=2 selects set 3 - (2 + 1) = 0; its
// three pictures yield four, and one long-term picture makes five, so list entries need three bits
// and 4 is the highest. Where the SPS offers a single set and a single long-term picture, their
// indexes take no bits at all. With separate colour planes, only the luma SAO flag is written.
TEST(HEVCSliceHeader, RareSyntaxAgreesWithFFmpeg)
{
    const Case cases[] = {
        {"a dependent segment at the last block", WITH_SETS, WITH_OPTIONS, TRAIL, "0 ue=0 1 u9=509"},
        {"an IDR segment with extra bits", WITH_SETS, WITH_OPTIONS, IDR, "0 1 ue=0 0 u9=30 10 ue=2 0 1 0 se=3"},
        {"P with a set of the SPS and long-term pictures of both kinds", WITH_SETS, WITH_OPTIONS, TRAIL,
         "1 ue=0 01 ue=1 1 u12=3000 1 u2=2  ue=2 ue=1 u2=2 1 ue=700 u2=1 0 u12=4000 1 0  1 0 1  0 1 u2=3 u2=0 1 ue=1 "
         "ue=0 se=0"},
        {"B with a predicted set and both lists modified", WITH_SETS, WITH_OPTIONS, TRAIL,
         "1 ue=0 00 ue=0 0 u12=5 0 1 ue=2 0 ue=3 1 1 1 1  ue=1 ue=0 u2=0 0  1 1 1  1 ue=0 ue=1 1 u3=4 1 u3=1 u3=2 1 0 "
         "0 ue=1 ue=0 se=0"},
        {"the only set and the only long-term picture of the SPS",
         {.shortTerm = "ue=1 ue=1 ue=0 ue=0 0", .longTerm = "1 ue=1 u12=77 1 0 0"},
         PLAIN,
         TRAIL,
         "1 ue=0 ue=1 u12=5 1 ue=1 ue=0 0 1 ue=14 ue=0 se=0"},
        {"a colour plane",
         {.format = "ue=3 1 ue=64 ue=64 0 ue=0 ue=0", .tools = "0 0 1 0"},
         PLAIN,
         IDR,
         "1 0 ue=0 ue=2 u2=2 1 se=0"},
        {"a CRA picture that refers to itself", SCREEN_SPS, SELF_REFERENCE, CRA,
         "1 0 ue=0 ue=1 u12=8 0 ue=0 ue=0 0 ue=0 1 se=0"},
    };
    for (const Case& test : cases)
    {
        EXPECT_TRUE(AgreesWithFFmpeg(test.MakeUnits())) << test.text;
        EXPECT_TRUE(AgreesWhenDamaged(test.MakeUnits(), 3)) << test.text;
    }
}

TEST(HEVCSliceHeader, RefusesWhatIsOutOfRange)
{
    // Start of a P slice with picture order count 5, up to the flag that chooses between a set of
    // the SPS and one written in the slice.
    const std::string p = "1 ue=0 ue=1 u12=5 ";
    // A set with fifteen earlier pictures, each used by the current one. Behind WITH_SETS it needs
    // one more 0 in front, because the prediction flag is written only when the SPS has sets to
    // predict from.
    const std::string fifteen = "ue=15 ue=0" + Repeat("ue=0 1", 15);
    const std::string thirty = "ue=15 ue=15" + Repeat("ue=0 1", 30);
    // A B slice that takes set 0 of the SPS, up to the override flag. Three pictures can be
    // referred to, so a list entry has two bits and may be 0 to 2; the cases below write 3. For
    // the collocated picture the limit is the active count of list 0, which is two, so index 2 is
    // refused.
    const std::string threeReferences = "1 ue=0 00 ue=0 1 u12=5 1 u2=0 ue=0 ue=0 1 0 0 ";
    // The limits are approached from both sides where possible. A block size of 27 + 3 + 2 = 32
    // bits is refused as such, while 27 + 3 + 1 = 31 gets as far as the address check. Address 510
    // is one past the last block. An active count of ue=15 means 16 references and is refused,
    // whereas ue=14 is accepted in the test above.
    const Case cases[] = {
        {"NALU is not a Slice", {}, {}, "18 01", "1 ue=0"},
        {"slice_pic_parameter_set_id out of range", {}, {}, TRAIL, "1 ue=256"},
        {"invalid slice_pic_parameter_set_id in slice header", {}, {}, TRAIL, "1 ue=1"},
        {"CtbLog2SizeY out of range", {.blocks = "ue=27 ue=2 ue=0 ue=0 ue=0 ue=0"}, {}, TRAIL, "0 ue=0"},
        {"slice_segment_address out of range", {.blocks = "ue=27 ue=1 ue=0 ue=0 ue=0 ue=0"}, {}, TRAIL, "0 ue=0 1"},
        {"slice_segment_address out of range", {.format = "ue=1 ue=0 ue=0 0 ue=0 ue=0"}, {}, TRAIL, "0 ue=0"},
        {"slice_segment_address out of range", {}, {}, TRAIL, "0 ue=0 u9=510"},
        {"slice_type out of range", {}, {}, TRAIL, "1 ue=0 ue=3"},
        {"Inter slices in an IRAP frame", {}, {}, CRA, "1 0 ue=0 ue=0"},
        {"short_term_ref_pic_set_idx out of range", WITH_SETS, {}, TRAIL, p + "1 u2=3"},
        {"Invalid value of delta_idx_minus1 in slice header RPS", WITH_SETS, {}, TRAIL, p + "0 1 ue=3"},
        {"Invalid stream: short-term ref pic set contains too many pictures to use with current picture reference "
         "enabled",
         SCREEN_SPS, SELF_REFERENCE, TRAIL, p + "0 " + fifteen},
        {"num_long_term_sps out of range", WITH_SETS, {}, TRAIL, p + "1 u2=0 ue=4"},
        {"num_long_term_sps out of range", WITH_SETS, {}, TRAIL, p + "0 0 " + fifteen + "ue=1"},
        {"num_long_term_pics out of range", WITH_SETS, {}, TRAIL, p + "1 u2=0 ue=3 ue=10"},
        {"num_long_term_pics out of range", WITH_SETS, {}, TRAIL, p + "0 0 " + thirty + "ue=3 ue=0"},
        {"lt_idx_sps out of range", WITH_SETS, {}, TRAIL, p + "1 u2=0 ue=1 ue=0 u2=3"},
        {"Zero refs for a frame with P or B slices", {}, {}, TRAIL, p + "0 ue=1 ue=0 ue=0 0"},
        {"Too many refs", {}, {}, TRAIL, p + "0 ue=1 ue=0 ue=0 1 1 ue=15"},
        {"list_entry_l0 out of range", WITH_SETS, WITH_OPTIONS, TRAIL, threeReferences + "0 1 u2=3"},
        {"list_entry_l1 out of range", WITH_SETS, WITH_OPTIONS, TRAIL, threeReferences + "0 0 1 u2=3"},
        {"collocated_ref_idx out of range", WITH_SETS, WITH_OPTIONS, TRAIL, threeReferences + "0 0 0 0 0 1 ue=2"},
    };
    for (const Case& test : cases)
    {
        // Made outside the lambda, so the parameter sets have to be accepted and only the slice's
        // own refusal is compared.
        const HEVC_PS store = MakeStore(ParameterSets(test.sps, test.pps));
        EXPECT_EQ(RaisedMessage<BitstreamException>([&] { HEVCSliceHeader().Decode(test.MakeSlice(), store); }),
                  test.text);
    }
}

// Create tells a unit of another type, which gives a null pointer, from a slice that can't be
// read, which raises. One byte is enough to know the type: "18" gives null, but "26" announces an
// IDR slice and then runs out of data.
TEST(HEVCSliceHeader, IsCreatedForSlicesOnly)
{
    HEVC_PS store = MakeStore(ParameterSets());
    const Bytes slice = MakeNalu(IDR, "1 0 ue=0 ue=2");
    EXPECT_EQ(HEVCSliceHeader::Create(store, slice)->GetSliceType(), HEVC_SLICE_I);
    EXPECT_EQ(HEVCSliceHeader::Create(store, Hex("18")), nullptr);
    EXPECT_EQ(HEVCSliceHeader::Create(store, VPSSyntax{}.Make()), nullptr);
    EXPECT_EQ(RaisedMessage([&] { HEVCSliceHeader::Create(store, Hex("26")); }), "End of stream");
    // The PPS stays in the store, so the lookup gets past it and fails at the SPS it names.
    store.sps.clear();
    EXPECT_EQ(RaisedMessage([&] { HEVCSliceHeader::Create(store, slice); }), "invalid pps_seq_parameter_set_id in pps");
}

} // namespace
} // namespace Ostrel::Test::HEVC
