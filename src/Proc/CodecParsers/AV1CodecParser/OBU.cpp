/*
 * Decodes the one- or two-byte AV1 OBU header. The reader form leaves its reader behind the
 * header, at the size field or the payload; the span forms use a reader of their own.
 */
#include "Proc/CodecParsers/AV1CodecParser/OBU.h"

namespace Ostrel::Proc::CodecParsers {

void AV1OBUHeader::Decode(BitsReader& reader)
{
    *this = {};
    obu_forbidden_bit = reader.GetBit();
    obu_type = reader.GetBits<uint8_t>(4);
    obu_extension_flag = reader.GetBit();
    obu_has_size_field = reader.GetBit();
    reader.SkipBits(1); // obu_reserved_1bit
    // Without the extension byte both ids keep the 0 from the reset.
    if (obu_extension_flag)
    {
        temporal_id = reader.GetBits<uint8_t>(3);
        spatial_id = reader.GetBits<uint8_t>(2);
        reader.SkipBits(3); // extension_header_reserved_3bits
    }
}

void AV1OBUHeader::Decode(OBUSpan obu)
{
    BitsReader reader(obu.data(), obu.size());
    Decode(reader);
}

AV1OBUHeader DecodeOBUHeader(OBUSpan obu)
{
    AV1OBUHeader header;
    header.Decode(obu);
    return header;
}

uint8_t GetOBUType(OBUSpan obu)
{
    return DecodeOBUHeader(obu).GetType();
}

} // namespace Ostrel::Proc::CodecParsers
