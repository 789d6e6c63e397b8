/*
 * Builds H.264 slice units from strings of syntax elements, decodes them, and judges the result by
 * FFmpeg, by expected fields and messages, or by writing the slice again. A slice header can be
 * read only with the SPS and PPS it refers to, so SliceSyntax carries all three and a test
 * overrides just the parts it is about. The strings have to match those parameter sets bit for
 * bit: a flag changed in the SPS or PPS adds, drops or resizes elements in the slice string.
 * Values that must be refused are checked both on reading and on writing.
 */
#include "HandMade.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"
#include "support/Judges.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

namespace Ostrel::Test {
namespace {

// From first_mb_in_slice to frame_num.
const std::string P_SLICE = "ue=7 ue=0 ue=0 u4=9 ";
// Slice type 6 is B and 7 is I. Types from 5 to 9 also promise that the other slices of the
// picture have the same type. frame_num takes 4 bits here, which bounds the picture number
// differences used below.
const std::string B_SLICE = "ue=7 ue=6 ue=0 u4=9 ";
const std::string I_SLICE = "ue=0 ue=7 ue=0 u4=0 ";

// The align element stands for the one bits that CABAC data needs before its first byte.
const std::string DATA = " align u8=171 u24=1 u8=205"; // needs an escape
// Up to 4 reference frames, 11 macroblocks wide and 9 map units high. frame_mbs_only_flag is 0, so
// a map unit covers two rows of macroblocks, and each slice header gains field_pic_flag.
const std::string INTERLACED = "ue=4 0 ue=10 ue=8 0 1 1 0";
// Both ids are 0, then CABAC is on, and the last flag adds a delta for the bottom field to the
// order count of a frame.
const std::string BOTTOM_FIELD_ORDER = "ue=0 ue=0 1 1";

// One slice unit with its parameter sets. The default header 41 is a non-IDR slice with
// nal_ref_idc 2, so the slice string must contain the reference marking flag; a header of 01 must
// go without it.
struct SliceSyntax
{
    std::string header = "41";
    std::string slice;
    SPSSyntax sps = {};
    PPSSyntax pps = {};

    Bytes Make() const { return MakeNalu(header, slice + DATA); }
    // Create returns null for a unit that is no slice, so the header must name a slice type before
    // the result is dereferenced. A new store is made on each call, so slices from two calls share
    // no parameter sets.
    H264Slice Decode() const { return *H264Slice::Create(MakeStore(sps, pps), Make()); }
};

// After frame_num come no override of the reference count, no list modification, no marking
// operations, cabac_init_idc 0 and slice_qp_delta 0.
const SliceSyntax PLAIN_P = {.slice = P_SLICE + "0 0 0 ue=0 se=0"};

// Without emulation prevention the bytes show the bare payload, which makes header bits easy to
// compare.
Bytes Write(const H264Slice& slice, bool emulationPrevention = true)
{
    H26xBitstreamBuilder builder(emulationPrevention);
    slice.Append(builder);
    return ToBytes(builder.GetBytes());
}

TEST(H264Slice, RareSyntaxAgreesWithFFmpeg)
{
    // Cases sit at the edge of a range or use syntax that depends on the parameter sets. With a
    // 4-bit frame_num, abs_diff_pic_num_minus1 ends at 15 for a frame but at 31 for a field,
    // because a field counts pictures up to 2 x 16. The change cycle of slice groups has
    // ceil(log2(steps + 1)) bits, so 15 steps take u4 and 4 steps take u3. A wrong width would
    // shift the elements or the data behind it.
    const std::pair<const char*, SliceSyntax> cases[] = {
        {"a bottom field reaches twice as far back",
         {.slice = P_SLICE + "1 1 u6=33 0 1 ue=1 ue=31 ue=3 0 ue=2 se=-3",
          .sps = {.order = "ue=0 ue=0 ue=2", .frames = INTERLACED},
          .pps = {.head = BOTTOM_FIELD_ORDER}}},
        {"order count deltas of a frame",
         {.slice = P_SLICE + "0 se=-5 se=1 0 0 0 ue=0 se=0",
          .sps = {.order = "ue=0 ue=1 0 se=0 se=0 ue=0", .frames = INTERLACED},
          .pps = {.head = BOTTOM_FIELD_ORDER}}},
        {"order count deltas that are always zero",
         {.slice = PLAIN_P.slice, .sps = {.order = "ue=0 ue=1 1 se=0 se=0 ue=0"}}},
        {"a redundant SI slice in a long-term IDR picture",
         {.header = "65",
          .slice = "ue=98 ue=9 ue=0 u4=0 ue=65535 ue=127 0 1 se=2 se=-26",
          .pps = {.tail = "se=0 se=0 se=0 0 0 1"}}},
        {"an SP slice",
         {.slice = "ue=0 ue=3 ue=0 u4=1 0 0 0 ue=1 se=4 1 se=25 ue=2 se=-6 se=6",
          .pps = {.tail = "se=0 se=0 se=0 1 0 0"}}},
        {"the longest modification lists",
         {.slice = B_SLICE + "1 1 ue=31 ue=31 1" + Repeat("ue=0 ue=15", 32) + "ue=3 1" + Repeat("ue=2 ue=3", 32) +
                   "ue=3 0 ue=0 se=0"}},
        {"every marking operation",
         {.slice = P_SLICE + "0 0 1 ue=1 ue=9 ue=2 ue=3 ue=3 ue=1 ue=2 ue=4 ue=4 ue=5 ue=6 ue=1 ue=0 ue=0 se=0"}},
        {"explicit weights in both lists",
         {.slice = B_SLICE + "0 0 0 0 ue=7 ue=3 1 se=-128 se=127 0 0 1 se=1 se=2 se=3 se=4 " +
                   "1 se=5 se=6 1 se=-1 se=-2 se=-3 se=-4 0 ue=0 se=0",
          .pps = {.prediction = "ue=1 ue=0 0 01"}}},
        {"separate colour planes have no chroma weights",
         {.slice = "ue=0 ue=0 ue=0 10 u4=9 0 0 ue=5 1 se=30 se=-2 0 ue=1 se=7",
          .sps = {.profile = HIGH_444 + "1 ue=0 ue=0 0 0"},
          .pps = {.prediction = "ue=0 ue=0 1 00"}}},
        {"slice groups that change in 15 steps",
         {.slice = PLAIN_P.slice + " u4=15", .pps = {.groups = "ue=1 ue=4 0 ue=6"}}},
        {"slice groups that change in 4 steps",
         {.slice = PLAIN_P.slice + " u3=4", .pps = {.groups = "ue=1 ue=3 0 ue=31"}}},
    };
    for (const auto& [name, syntax] : cases)
        EXPECT_TRUE(AgreesWithFFmpeg({syntax.sps.Make(), syntax.pps.Make(), syntax.Make()})) << name;
}

// No encoder at hand codes pictures as fields, so this stream is made by hand: 16 x 32 frames of one
// macroblock per field, CAVLC, the first field in PCM samples and every other one skipped.
TEST(H264Slice, FieldPicturesAgreeWithFFmpegAndDecode)
{
    // One map unit is 32 rows in a frame and 16 in a field, so each field is a single macroblock.
    // frame_num has 4 bits and pic_order_cnt_lsb has 6, hence u4 and u6 in the slices.
    const SPSSyntax sps{
        .profile = "u8=77 010000 00 u8=30 ue=0", .order = "ue=0 ue=0 ue=2", .frames = "ue=2 0 ue=0 ue=0 0 0 1 0"};
    // Entropy coding flag 0 selects CAVLC. The deblocking control flag in the tail is why each
    // slice below has a ue=1 after its QP delta, which turns the filter off.
    const PPSSyntax pps{.head = "ue=0 ue=0 0 0", .tail = "se=0 se=0 se=0 1 0 0"};
    std::string samples;
    // A 4:2:0 macroblock has 256 luma and 2 x 64 chroma samples. The values run from 16 to 235, so
    // no zero byte appears among them and the samples need no escapes.
    for (int i = 0; i < 384; ++i)
        samples += fmt::format(" u8={}", 16 + (i * 7) % 220);

    // frame_num, field_pic_flag, bottom_field_flag, then pic_order_cnt_lsb.
    const std::vector<Bytes> units = {
        sps.Make(),
        pps.Make(),
        // An IDR top field: I_PCM behind the zero bits that align it.
        MakeNalu("65", "ue=0 ue=7 ue=0 u4=0 1 0 ue=0 u6=0 0 0 se=0 ue=1 ue=25 000" + samples),
        // A P bottom field that refers to the top field of its frame.
        MakeNalu("41", "ue=0 ue=5 ue=0 u4=0 1 1 u6=1 0 0 0 se=0 ue=1 ue=1"),
        MakeNalu("41", "ue=0 ue=5 ue=0 u4=1 1 0 u6=4 0 0 0 se=0 ue=1 ue=1"),
        // Its list begins with the top field before it, picNum 2 below CurrPicNum 3.
        MakeNalu("41", "ue=0 ue=5 ue=0 u4=1 1 1 u6=5 0 1 ue=0 ue=0 ue=3 0 se=0 ue=1 ue=1"),
        // Two B fields that no picture refers to, between the two frames.
        MakeNalu("01", "ue=0 ue=6 ue=0 u4=2 1 0 u6=2 1 0 0 0 se=0 ue=1 ue=1"),
        MakeNalu("01", "ue=0 ue=6 ue=0 u4=2 1 1 u6=3 1 0 0 0 se=0 ue=1 ue=1"),
    };
    Bytes stream;
    for (const Bytes& unit : units)
    {
        stream.insert(stream.end(), {0, 0, 0, 1});
        stream.insert(stream.end(), unit.begin(), unit.end());
    }
    const TempFolder folder;
    const std::string path = folder / "fields.264";
    WriteFile(path, stream);

    const Report report = CompareFile(path);
    EXPECT_TRUE(report.IsClean()) << report;
    EXPECT_THAT(report.exceptions, testing::IsEmpty());
    EXPECT_EQ(report.tallies.at("H.264 slices of fields"), 6U) << report;
    // CAVLC slices cannot be serialized whole, so just their headers are compared after writing.
    EXPECT_EQ(report.tallies.at("H.264 slice headers alone written again"), 6U) << report;
    EXPECT_EQ(ProbeStreams(path, "width,height,field_order"), "16,32,tt\n");
    // Two fields make one frame, so the six slices give three pictures.
    EXPECT_EQ(DecodeToChecksums(path).size(), 3U);
}

TEST(H264Slice, RefusesValuesOutOfRange)
{
    // Several rows stand one step beyond a limit: 139264 is refused as first_mb_in_slice, while
    // 139263 passes in the next row and the error moves on to the PPS id. A list may hold no more
    // modifications than it has active references, so two are too many for one reference and 40
    // are too many for 32.
    const std::pair<std::string, const char*> cases[] = {
        {"ue=139264", "first_mb_in_slice out of range"},
        {"ue=139263 ue=0 ue=256", "pic_parameter_set_id out of range"},
        {"ue=0 ue=0 ue=1", "invalid pic_parameter_set_id in slice header"},
        {P_SLICE + "1 ue=32", "num_ref_idx_l0_active_minus1 out of range"},
        {B_SLICE + "0 1 ue=0 ue=32", "num_ref_idx_l1_active_minus1 out of range"},
        {P_SLICE + "0 1 ue=4", "modification_of_pic_nums_idc out of range"},
        {P_SLICE + "0 1 ue=0 ue=16", "abs_diff_pic_num_minus1 out of range"},
        {P_SLICE + "0 1 ue=2 ue=4", "long_term_pic_num out of range"},
        {P_SLICE + "0 1 ue=0 ue=0 ue=0 ue=0 ue=3", "reference count overflow"},
        {P_SLICE + "1 ue=31 1" + Repeat("ue=0 ue=0", 40), "reference count overflow"},
        {P_SLICE + "0 0 1 ue=7", "memory_management_control_operation out of range"},
        {P_SLICE + "0 0 1 ue=6 ue=4", "long_term_frame_idx out of range"},
        {P_SLICE + "0 0 1 ue=4 ue=5", "max_long_term_frame_idx_plus1 out of range"},
        {P_SLICE + "0 0 1" + Repeat("ue=5", 67) + "ue=0", "Too many memory management control operations"},
        {P_SLICE + "0 0 0 ue=3", "cabac_init_idc out of range"},
        {I_SLICE + "0 se=-52", "slice_qp_delta out of range"},
    };
    // A row such as ue=139264 ends with the bad value and only DATA follows, so the element must
    // be refused as it is read.
    for (const auto& [slice, message] : cases)
        EXPECT_EQ(RaisedMessage<BitstreamException>([&] { SliceSyntax{.slice = slice}.Decode(); }), message);

    // Header 65 is an IDR unit, which cannot hold a P slice. The spelling is that of the raised
    // message and has to match it.
    EXPECT_EQ(RaisedMessage([] { SliceSyntax{"65", PLAIN_P.slice}.Decode(); }), "invalid slice tipe in header");
    // Decode raises on a unit of another type, whereas the Create functions return null, so
    // callers can try Create on any unit.
    EXPECT_EQ(RaisedMessage([] { H264SliceHeader().Decode(Hex("06 80"), {}); }), "NALU is not a Slice");
    EXPECT_EQ(H264SliceHeader::Create({}, Hex("06")), nullptr);
    EXPECT_EQ(H264Slice::Create({}, Hex("14")), nullptr);

    // The PPS remains and still names SPS 0, so the lookup fails one step later than with an
    // unknown PPS.
    H264_PS withoutSPS = MakeStore();
    withoutSPS.sps.clear();
    EXPECT_EQ(RaisedMessage([&] { H264Slice::Create(withoutSPS, PLAIN_P.Make()); }),
              "invalid seq_parameter_set_id in pps");
}

TEST(H264Slice, ReadsAWeightDenominatorAbove7As0)
{
    // Weighted prediction is on for P slices, so ue=8 and ue=7 are the luma and chroma
    // denominators. 8 is replaced by 0 without an exception, and 7 is still in range.
    const SliceSyntax syntax{.slice = P_SLICE + "0 0 ue=8 ue=7 0 0 0 ue=0 se=0",
                             .pps = {.prediction = "ue=0 ue=0 1 00"}};
    EXPECT_EQ(syntax.Decode().luma_log2_weight_denom, 0);
    EXPECT_EQ(syntax.Decode().chroma_log2_weight_denom, 7);
}

TEST(H264Slice, OnlyAReferenceSliceHasRoomForALongHeader)
{
    const H264_PS store = MakeStore();
    // Each list takes 1 + 32 x (3 + 9) + 5 = 390 bits, so both take 780 bits, close to 98 bytes,
    // before the QP delta is reached.
    const std::string lists = B_SLICE + "1 1 ue=31 ue=31" + Repeat("1" + Repeat("ue=1 ue=15", 32) + "ue=3", 2);
    const Bytes nonReference = MakeNalu("01", lists + "ue=0 se=5" + DATA);

    // The reference slice has one more element, the marking flag 0. For the other slice the header
    // reader runs out of bytes, but H264Slice decodes the same unit to its end.
    EXPECT_EQ(H264SliceHeader::Create(store, MakeNalu("41", lists + "0 ue=0 se=5" + DATA))->slice_qp_delta, 5);
    EXPECT_EQ(RaisedMessage([&] { H264SliceHeader::Create(store, nonReference); }), "End of stream");
    EXPECT_EQ(H264Slice::Create(store, nonReference)->slice_qp_delta, 5);
}

// Units that FFmpeg accepts and we refuse on purpose must not fail a corpus run, nor pass unseen.
TEST(H264Slice, DeliberateRefusalsAreNamedExceptions)
{
    // A default SPS goes first, so that the SPS of the case replaces one that is already known.
    // The second argument is the exact number of exceptions expected.
    const auto agrees = [](const SliceSyntax& syntax, size_t exceptions) {
        return AgreesWithFFmpeg({SPSSyntax{}.Make(), syntax.sps.Make(), syntax.pps.Make(), syntax.Make()}, exceptions);
    };
    // Two modifications exceed the one active reference; the next line uses a difference of 16
    // where 15 is the highest for a frame.
    EXPECT_TRUE(agrees({.slice = P_SLICE + "0 1 ue=0 ue=0 ue=0 ue=0 ue=3 0 ue=0 se=0"}, 1));
    EXPECT_TRUE(agrees({.slice = P_SLICE + "0 1 ue=0 ue=16 ue=3 0 ue=0 se=0"}, 1));

    // One for the SPS that FFmpeg puts in place of the first, one for the units that need it.
    EXPECT_TRUE(agrees({.slice = PLAIN_P.slice, .sps = {.profile = HIGH + "ue=1 ue=2 ue=0 0 0"}}, 2));
}

TEST(H264Slice, KeepsItsDataAndItsPadding)
{
    // The padding is zero words behind the trailing bits. Its two 03 bytes are escapes, so six
    // bytes in the unit become four zeros in slice_data.
    Bytes padded = PLAIN_P.Make();
    for (const uint8_t byte : Hex("00 00 03 00 00 03"))
        padded.push_back(byte);
    const auto slice = H264Slice::Create(MakeStore(), padded);

    EXPECT_EQ(slice->slice_data, Hex("ab 00 00 01 cd 80 00 00 00 00"));
    // The last 03 must come back too, since a unit may not end in a zero byte.
    EXPECT_EQ(Write(*slice), padded);
    // After 41, the bits 0001000 1 give 11, 1 1001 000 give c8, and 1 1 with six alignment ones
    // give ff. The data begins at ab.
    EXPECT_EQ(Write(*slice, false), Hex("41 11 c8 ff ab 00 00 01 cd 80 00 00 00 00"));
    // A CAVLC slice keeps no data, only its header.
    EXPECT_EQ((SliceSyntax{.slice = I_SLICE + "0 se=0", .pps = {.head = "ue=0 ue=0 0 0"}}.Decode().slice_data),
              Bytes{});
}

TEST(H264Slice, DataPartitionsFollowTheHeader)
{
    const std::string header = "ue=0 ue=0 ue=0 01 u4=9 ue=3 0 0 0 ue=0 se=0 ";
    // Header 42 is data partition A, whose slice_id follows the slice header and comes before the
    // data. Separate colour planes add the two bits 01, and the last PPS flag adds the redundant
    // picture count 3.
    SliceSyntax syntax{
        "42", header + "ue=41", {.profile = HIGH_444 + "1 ue=0 ue=0 0 0"}, {.tail = "se=0 se=0 se=0 0 0 1"}};
    EXPECT_EQ(syntax.Decode().slice_id, 41U);
    EXPECT_EQ(Write(syntax.Decode()), syntax.Make());

    syntax.header = "43";
    syntax.slice = header + "ue=41 10 ue=5";
    const H264Slice partitionB = syntax.Decode();
    EXPECT_EQ(partitionB.colour_plane_id, 2);
    EXPECT_EQ(partitionB.redundant_pic_cnt, 5);
    EXPECT_EQ(Write(partitionB), MakeNalu("43", header + "ue=41 01 ue=3" + DATA));
}

TEST(H264Slice, RefusesToWriteARecordThatACallerBroke)
{
    // Each change damages one field of a slice that was valid. Filling the marking operations with
    // 5 leaves no closing 0, so the writer has to stop at the end of the array.
    const std::pair<void (*)(H264Slice&), const char*> cases[] = {
        {[](H264Slice& slice) { slice.sps = nullptr; }, "Slice header has no SPS or PPS"},
        {[](H264Slice& slice) { slice.pps = nullptr; }, "Slice header has no SPS or PPS"},
        {[](H264Slice& slice) { slice.pps->entropy_coding_mode_flag = 0; },
         "Serialization for the CAVLC entropy coding method is not implemented"},
        {[](H264Slice& slice) { slice.nal_unit_type = H264_NALU_IDR; }, "invalid slice tipe in header"},
        {[](H264Slice& slice) { slice.num_ref_idx_l0_active_minus1 = 32; },
         "num_ref_idx_l0_active_minus1 out of range"},
        {[](H264Slice& slice) { slice.num_ref_idx_l1_active_minus1 = 255; },
         "num_ref_idx_l1_active_minus1 out of range"},
        {[](H264Slice& slice) { slice.ref_pic_list_modification_flag_l1 = 1; }, "reference count overflow"},
        {[](H264Slice& slice) { slice.memory_management_control_operations.fill({5}); },
         "Too many memory management control operations"},
        {[](H264Slice& slice) { slice.memory_management_control_operations.fill({256}); },
         "memory_management_control_operation out of range"},
        {[](H264Slice& slice) { slice.slice_qp_delta = 52; }, "slice_qp_delta out of range"},
    };
    for (const auto& [change, message] : cases)
    {
        // Decoded anew for each row, because a change may write through the pointer to the PPS.
        // Its marking flag is 1, which brings the marking operations into the output.
        H264Slice slice = SliceSyntax{.slice = B_SLICE + "0 0 0 0 1 ue=0 ue=0 se=0"}.Decode();
        change(slice);
        EXPECT_EQ(RaisedMessage<BitstreamException>([&] { Write(slice); }), message);
    }
}

TEST(H264NALUnit, SliceTypeNeedsNoParameterSets)
{
    const std::pair<const char*, uint32_t> cases[] = {
        {"65 88 84", H264_SLICE_I},
        {"01 9e 00", H264_SLICE_B},
        {"65 88", H264_NO_SLICE_TYPE},
        {"65", H264_NO_SLICE_TYPE},
        {"06 88 84", H264_NO_SLICE_TYPE},
        {"65 00 00 00 00 80 ff", H264_NO_SLICE_TYPE},
        {"65 80 00 00 00 40 ff", H264_NO_SLICE_TYPE},
    };
    for (const auto& [unit, type] : cases)
        EXPECT_EQ(GetH264SliceType(Hex(unit)), type) << unit;

    EXPECT_EQ(H264NALUToString(Hex("65 88 84")), "IDR [I]");
    EXPECT_EQ(H264NALUToString(Hex("68")), "PPS");
    // Naming a slice unit needs its slice type, so a bare header raises here, although
    // GetH264SliceType answers with a value.
    EXPECT_THROW(H264NALUToString(Hex("65")), BitstreamException);
    EXPECT_EQ(GetH264NALUTypeName(31), "Unspecified 31");
    // The type field has 5 bits, so 31 is its last value and 32 gets an empty name.
    EXPECT_EQ(GetH264NALUTypeName(32), "");
}

} // namespace
} // namespace Ostrel::Test
