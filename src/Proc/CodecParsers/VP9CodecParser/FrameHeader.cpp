/*
 * Reads the front part of a VP9 uncompressed header, up to the interpolation filter of an inter
 * frame, into the fields of VP9FrameHeader. Decode reads the common bits and then takes one of
 * three paths, for key, intra-only and inter frames, which share the helpers for colour and size.
 * All of them advance the same reader, so the order of the reads is the bitstream syntax, and a
 * read that is added, dropped or moved shifts whatever follows. A field that the stream leaves out
 * stays at zero, unless the syntax implies another value.
 */
#include "Proc/CodecParsers/VP9CodecParser.h"

namespace Ostrel::Proc::CodecParsers {
namespace {

constexpr uint8_t FRAME_MARKER = 2;
constexpr uint8_t KEY_FRAME = 0;
constexpr uint8_t ALL_FRAMES = 0xFF;
constexpr uint8_t CS_BT_601 = 1;
constexpr uint8_t CS_RGB = 7;

} // namespace

uint8_t VP9FrameHeader::GetBitDepth() const
{
    // Profiles 0 and 1 have no depth bit and are fixed at 8 bits.
    if (GetProfile() < 2)
        return 8;
    return ten_or_twelve_bit ? 12 : 10;
}

bool VP9FrameHeader::IsIntra() const
{
    // The first test is needed because Decode returns early for a repeated frame and leaves
    // frame_type at 0, which equals KEY_FRAME.
    return !show_existing_frame && (frame_type == KEY_FRAME || intra_only);
}

void VP9FrameHeader::Decode(std::span<const uint8_t> bytes)
{
    *this = {};
    BitsReader reader(bytes.data(), bytes.size());

    frame_marker = reader.GetBits<uint8_t>(2);
    if (frame_marker != FRAME_MARKER)
        Raise<BitstreamException>("Invalid VP9 frame marker");
    // The low bit comes first, so the bits 0 and 1 in this order mean profile 2.
    profile_low_bit = reader.GetBit();
    profile_high_bit = reader.GetBit();
    if (GetProfile() == 3)
        reader.SkipBits(1); // reserved_zero

    show_existing_frame = reader.GetBit();
    if (show_existing_frame)
    {
        frame_to_show_map_idx = reader.GetBits<uint8_t>(3);
        // A repeated frame has nothing more to read here, so its size and colour fields stay zero.
        return;
    }

    frame_type = reader.GetBit();
    show_frame = reader.GetBit();
    error_resilient_mode = reader.GetBit();
    if (frame_type == KEY_FRAME)
    {
        DecodeKeyFrame(reader);
        return;
    }

    // A shown frame that isn't a key frame has no such bit and counts as an inter frame.
    if (!show_frame)
        intra_only = reader.GetBit();
    if (!error_resilient_mode)
        reset_frame_context = reader.GetBits<uint8_t>(2);
    if (intra_only)
        DecodeIntraOnlyFrame(reader);
    else
        DecodeInterFrame(reader);
}

void VP9FrameHeader::DecodeKeyFrame(BitsReader& reader)
{
    CheckSyncCode(reader);
    DecodeColorConfig(reader);
    // A key frame replaces all eight reference slots and therefore carries no mask for them.
    refresh_frame_flags = ALL_FRAMES;
    DecodeFrameSize(reader);
    DecodeRenderSize(reader);
}

void VP9FrameHeader::DecodeIntraOnlyFrame(BitsReader& reader)
{
    CheckSyncCode(reader);
    if (GetProfile() > 0)
        DecodeColorConfig(reader);
    else
    {
        // Profile 0 sends no colour config in an intra-only frame. The format fixes it at BT.601
        // with 4:2:0.
        color_space = CS_BT_601;
        subsampling_x = subsampling_y = 1;
    }
    refresh_frame_flags = reader.GetBits<uint8_t>(8);
    DecodeFrameSize(reader);
    DecodeRenderSize(reader);
}

void VP9FrameHeader::DecodeInterFrame(BitsReader& reader)
{
    refresh_frame_flags = reader.GetBits<uint8_t>(8);
    for (size_t i = 0; i < ref_frame_idx.size(); ++i)
    {
        ref_frame_idx[i] = reader.GetBits<uint8_t>(3);
        // Index 0 belongs to intra prediction in VP9, so the three references start at 1.
        ref_frame_sign_bias[1 + i] = reader.GetBit();
    }

    // frame_size_with_refs()
    bool found = false;
    // The first set bit ends the list, and the remaining bits are absent from the stream.
    for (size_t i = 0; i < found_ref.size() && !found; ++i)
    {
        found_ref[i] = reader.GetBit();
        found = found_ref[i] != 0;
    }
    // With a found reference the frame takes over the size of that earlier picture, and the frame
    // size fields here stay zero.
    if (!found)
        DecodeFrameSize(reader);
    DecodeRenderSize(reader);

    allow_high_precision_mv = reader.GetBit();
    is_filter_switchable = reader.GetBit();
    if (!is_filter_switchable)
        raw_interpolation_filter = reader.GetBits<uint8_t>(2);
}

void VP9FrameHeader::CheckSyncCode(BitsReader& reader)
{
    if (reader.GetBits<uint8_t>(8) != 0x49)
        Raise<BitstreamException>("Invalid VP9 sync code 0");
    if (reader.GetBits<uint8_t>(8) != 0x83)
        Raise<BitstreamException>("Invalid VP9 sync code 1");
    if (reader.GetBits<uint8_t>(8) != 0x42)
        Raise<BitstreamException>("Invalid VP9 sync code 2");
}

void VP9FrameHeader::DecodeColorConfig(BitsReader& reader)
{
    ten_or_twelve_bit = GetProfile() >= 2 ? reader.GetBit() : 0;
    color_space = reader.GetBits<uint8_t>(3);
    const bool isRGB = color_space == CS_RGB;
    // RGB implies full range and sends no bit for it.
    color_range = isRGB ? 1 : reader.GetBit();

    // Only the odd profiles can depart from 4:2:0, so only they send subsampling bits.
    if (GetProfile() == 1 || GetProfile() == 3)
    {
        subsampling_x = isRGB ? 0 : reader.GetBit();
        subsampling_y = isRGB ? 0 : reader.GetBit();
        reader.SkipBits(1); // reserved_zero
    }
    else if (!isRGB)
        subsampling_x = subsampling_y = 1;
}

void VP9FrameHeader::DecodeFrameSize(BitsReader& reader)
{
    frame_width_minus_1 = reader.GetBits<uint16_t>(16);
    frame_height_minus_1 = reader.GetBits<uint16_t>(16);
}

void VP9FrameHeader::DecodeRenderSize(BitsReader& reader)
{
    render_and_frame_size_different = reader.GetBit();
    // The fallback copies the frame size, so DecodeFrameSize has to run before this.
    render_width_minus_1 = render_and_frame_size_different ? reader.GetBits<uint16_t>(16) : frame_width_minus_1;
    render_height_minus_1 = render_and_frame_size_different ? reader.GetBits<uint16_t>(16) : frame_height_minus_1;
}

} // namespace Ostrel::Proc::CodecParsers
