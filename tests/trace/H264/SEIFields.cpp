#include "trace/H264/Fields.h"

#include <utility>

namespace Ostrel::Test::H264 {
namespace {

struct TracedMessage
{
    int64_t type = 0;
    int64_t size = 0;
    size_t payloadPosition = 0;
    std::vector<const TracedField*> bytes; ///< the payload's fields that are plain bytes
};

std::vector<TracedMessage> GetMessages(const TracedUnit& unit)
{
    std::vector<TracedMessage> messages;
    int64_t type = 0;
    int64_t sum = 0;
    for (const TracedField& field : unit.fields)
    {
        if (field.name == "ff_byte")
            sum += field.value;
        else if (field.name == "last_payload_type_byte")
            type = std::exchange(sum, 0) + field.value;
        else if (field.name == "last_payload_size_byte")
            messages.push_back({type, std::exchange(sum, 0) + field.value, field.position + field.size, {}});
        else if (!messages.empty() && field.name.find("payload_byte[") != std::string::npos)
            messages.back().bytes.push_back(&field);
    }
    return messages;
}

void CompareInterpretedFields(UnitCheck& check, const H264SEIMessage& message)
{
    switch (message.payloadType)
    {
    case H264_SEI_RECOVERY_POINT:
        check.Tally("H.264 recovery point messages");
        H264_FIELD(message, recovery_frame_cnt);
        H264_FIELD(message, exact_match_flag);
        H264_FIELD(message, broken_link_flag);
        H264_FIELD(message, changing_slice_group_idc);
        break;
    case H264_SEI_MASTERING_DISPLAY_COLOUR_VOLUME:
        check.Tally("H.264 mastering display messages");
        for (size_t c = 0; c < 3; ++c)
        {
            Field(check, At("display_primaries_x", c), message.display_primaries_x[c]);
            Field(check, At("display_primaries_y", c), message.display_primaries_y[c]);
        }
        H264_FIELD(message, white_point_x);
        H264_FIELD(message, white_point_y);
        H264_FIELD(message, max_display_mastering_luminance);
        H264_FIELD(message, min_display_mastering_luminance);
        break;
    case H264_SEI_CONTENT_LIGHT_LEVEL_INFO:
        check.Tally("H.264 content light level messages");
        H264_FIELD(message, max_content_light_level);
        H264_FIELD(message, max_pic_average_light_level);
        break;
    default:
        break;
    }
}

} // namespace

void CompareSEI(UnitCheck& check, const H264_SEI& sei)
{
    constexpr size_t MOST_MESSAGES = 65;
    const std::vector<TracedMessage> traced = GetMessages(check.Unit());
    if (traced.size() > MOST_MESSAGES && sei.messages.size() == MOST_MESSAGES)
        check.CountException("H.264: an SEI unit is read up to its 65th message");
    else if (!check.Unit().IsRefused())
        check.Derived("the number of messages", std::ssize(sei.messages), std::ssize(traced));

    for (size_t i = 0; i < std::min(sei.messages.size(), traced.size()); ++i)
    {
        const H264SEIMessage& message = sei.messages[i];
        check.Derived("payloadType", message.payloadType, traced[i].type);
        check.Derived("payloadSize", message.payloadSize, traced[i].size);
        for (const TracedField* byte : traced[i].bytes)
            check.Derived(byte->name, message.payload.at((byte->position - traced[i].payloadPosition) / 8),
                          byte->value);
        CompareInterpretedFields(check, message);
    }
    check.SkipRest(); // the fields of the messages that we keep as bytes
}

} // namespace Ostrel::Test::H264
