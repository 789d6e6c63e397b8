/*
 * Splits an SEI NAL unit into its messages and appends them to a list. Each message keeps its raw
 * payload, and the payload types known here are also parsed into fields. Type and size are read
 * first, the payload is copied without moving the reader, and the fields are then parsed from the
 * same bytes. The declared size, not the field parser, decides where the next message starts.
 */
#include "Proc/CodecParsers/H264CodecParams/SEI.h"

#include "Proc/CodecParsers/CheckedReads.h"
#include "Proc/CodecParsers/H264CodecParams/NALUnit.h"

namespace Ostrel::Proc::CodecParsers {
namespace {

// A run of ff_byte and the byte that ends it, added up.
uint32_t ReadByteSum(BitsReader& reader)
{
    // A value of 255 or more takes several bytes: 0xFF 0x2D gives 255 + 45 = 300, and 255 itself
    // needs a closing 0x00.
    uint32_t sum = 0;
    uint8_t byte = 0;
    do
    {
        byte = reader.GetBits<uint8_t>(8);
        sum += byte;
    } while (byte == 0xFF);
    return sum;
}

void DecodePayloadFields(BitsReader& reader, H264SEIMessage& message)
{
    switch (message.payloadType)
    {
    case H264_SEI_RECOVERY_POINT:
        message.recovery_frame_cnt = reader.GetUEGolomb();
        message.exact_match_flag = reader.GetBit();
        message.broken_link_flag = reader.GetBit();
        message.changing_slice_group_idc = reader.GetBits<uint8_t>(2);
        break;
    case H264_SEI_MASTERING_DISPLAY_COLOUR_VOLUME:
        for (size_t c = 0; c < message.display_primaries_x.size(); ++c)
        {
            message.display_primaries_x[c] = reader.GetBits<uint16_t>(16);
            message.display_primaries_y[c] = reader.GetBits<uint16_t>(16);
        }
        message.white_point_x = reader.GetBits<uint16_t>(16);
        message.white_point_y = reader.GetBits<uint16_t>(16);
        message.max_display_mastering_luminance = reader.GetBits<uint32_t>(32);
        message.min_display_mastering_luminance = reader.GetBits<uint32_t>(32);
        break;
    case H264_SEI_CONTENT_LIGHT_LEVEL_INFO:
        message.max_content_light_level = reader.GetBits<uint16_t>(16);
        message.max_pic_average_light_level = reader.GetBits<uint16_t>(16);
        break;
    default:
        break;
    }
}

} // namespace

void H264_SEI::Decode(Nalu unit)
{
    BitsReader reader(NALUToRBSP(unit));
    Require(H264NALUHeader::Read(reader).nal_unit_type == H264_NALU_SEI, "NALU is not a SEI");

    do
    {
        H264SEIMessage message{};
        message.payloadType = ReadByteSum(reader);
        message.payloadSize = ReadByteSum(reader);
        const uint8_t* payload = reader.ShowBytes(message.payloadSize);
        message.payload.assign(payload, payload + message.payloadSize);

        // Marks the payload's end as a count of remaining bits, taken while the reader still
        // stands at its start.
        const size_t bitsAfterPayload = reader.BitsRemaining() - message.payload.size() * 8;
        DecodePayloadFields(reader, message);
        if (reader.BitsRemaining() < bitsAfterPayload)
            return;
        // Skips what the field parser left. A one-byte recovery point with a count of 0 uses 1 + 1
        // + 1 + 2 = 5 bits, so 3 are skipped; an unparsed type is skipped whole.
        reader.SkipBits(reader.BitsRemaining() - bitsAfterPayload);
        messages.push_back(std::move(message));
    } while (messages.size() <= MESSAGE_LIMIT && reader.MoreRBSPDataBeforePadding());
}

} // namespace Ostrel::Proc::CodecParsers
