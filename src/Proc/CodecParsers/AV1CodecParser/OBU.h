#pragma once

#include "Proc/CodecParsers/BitsReader.h"

#include <span>

namespace Ostrel::Proc::CodecParsers {

/// One whole OBU, borrowed: its header, its size field if it has one, and its payload.
using OBUSpan = std::span<const uint8_t>;

constexpr uint8_t OBU_SEQUENCE_HEADER = 1;
constexpr uint8_t OBU_METADATA = 5;

/// obu_header(), AV1 5.3.2.
struct AV1OBUHeader
{
    uint8_t obu_forbidden_bit = 0; ///< not checked
    uint8_t obu_type = 0;
    uint8_t obu_extension_flag = 0;
    uint8_t obu_has_size_field = 0;
    uint8_t obu_reserved_1bit = 0; ///< not read
    uint8_t temporal_id = 0;
    uint8_t spatial_id = 0;

    void Decode(BitsReader& reader);
    void Decode(OBUSpan obu);

    uint8_t GetType() const { return obu_type; }
};

AV1OBUHeader DecodeOBUHeader(OBUSpan obu);
uint8_t GetOBUType(OBUSpan obu);

} // namespace Ostrel::Proc::CodecParsers
