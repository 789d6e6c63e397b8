#pragma once

#include "Proc/CodecParsers/Nalu.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Ostrel::Proc::CodecParsers {

/// The payload types of ITU-T H.264 Annex D that are decoded into fields.
enum H264SEIPayloadType : uint32_t
{
    H264_SEI_RECOVERY_POINT = 6,
    H264_SEI_MASTERING_DISPLAY_COLOUR_VOLUME = 137,
    H264_SEI_CONTENT_LIGHT_LEVEL_INFO = 144,
};

/// sei_message(), 7.3.2.3.1. The fields of the other payload types are 0.
struct H264SEIMessage
{
    uint32_t payloadType = 0;
    uint32_t payloadSize = 0;
    std::vector<uint8_t> payload; ///< without emulation-prevention bytes

    // recovery_point()
    uint32_t recovery_frame_cnt = 0;
    bool exact_match_flag = false;
    bool broken_link_flag = false;
    int32_t changing_slice_group_idc = 0;

    // mastering_display_colour_volume()
    std::array<uint16_t, 3> display_primaries_x{};
    std::array<uint16_t, 3> display_primaries_y{};
    uint16_t white_point_x = 0;
    uint16_t white_point_y = 0;
    uint32_t max_display_mastering_luminance = 0;
    uint32_t min_display_mastering_luminance = 0;

    // content_light_level_info()
    uint16_t max_content_light_level = 0;
    uint16_t max_pic_average_light_level = 0;
};

/// sei_rbsp(), 7.3.2.3.
struct H264_SEI
{
    static constexpr size_t MESSAGE_LIMIT = 64;

    std::vector<H264SEIMessage> messages;

    /// Appends the unit's messages; those before a failure stay. Stops without an error at a message
    /// whose fields are longer than its payload, and once the list is longer than MESSAGE_LIMIT.
    void Decode(Nalu unit);
};

} // namespace Ostrel::Proc::CodecParsers
