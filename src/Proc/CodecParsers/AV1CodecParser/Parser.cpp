/*
 * Splits a buffer of AV1 data into OBUs and looks them up by type. The factories make a parser and
 * run ParseCodecConfiguration or ParseBlob; both pass a reader to FindObus, then keep the blob
 * that the stored spans point into. Lookups decode the OBU headers again to learn their types, and
 * ConvertToAV1C feeds the list to ObusToAV1C and parses the result.
 */
#include "Host/Proc/BlobFF.h"
#include "Proc/CodecParsers/AV1CodecParser.h"

#include <fmt/format.h>

#include <algorithm>

namespace Ostrel::Proc::CodecParsers {

std::shared_ptr<AV1Parser> AV1Parser::CreateFromCodecConfiguration(const boost::intrusive_ptr<IBlob>& blob)
{
    auto parser = std::make_shared<AV1Parser>();
    parser->ParseCodecConfiguration(blob);
    return parser;
}

std::shared_ptr<AV1Parser> AV1Parser::CreateFromPacket(const AVPacket* packet)
{
    return CreateFromBlob(BlobFF::Create(GetPayload(*packet)));
}

std::shared_ptr<AV1Parser> AV1Parser::CreateFromBlob(const boost::intrusive_ptr<IBlob>& blob)
{
    auto parser = std::make_shared<AV1Parser>();
    parser->ParseBlob(blob);
    return parser;
}

std::shared_ptr<AV1Parser> AV1Parser::CreateFromDataPacket(const boost::intrusive_ptr<IDataPacket>& packet)
{
    return CreateFromBlob(packet->GetPayload());
}

void AV1Parser::ParseCodecConfiguration(const boost::intrusive_ptr<IBlob>& blob)
{
    if (GetBytes(blob).empty())
        Raise<BitstreamException>("Bitstream data is empty");

    // The first bit is the marker of av1C, or an OBU's forbidden bit.
    BitsReader reader(blob->GetData(), blob->GetSize());
    std::optional<AV1CodecConfigurationRecord> configuration;
    // This only peeks at the bit, so FindObus still starts at the first byte of bare OBUs, or at
    // byte 4 after a record.
    if (reader.ShowBits1())
        configuration.emplace().Decode(reader);
    // FindObus can raise, so the members are assigned only after it has succeeded.
    FindObus(reader);
    m_codecConfiguration = configuration;
    m_blob = blob;
}

void AV1Parser::ParseBlob(const boost::intrusive_ptr<IBlob>& blob)
{
    if (GetBytes(blob).empty())
        Raise<BitstreamException>("Bitstream data is empty");

    BitsReader reader(blob->GetData(), blob->GetSize());
    FindObus(reader);
    m_blob = blob;
}

// open_bitstream_unit(), AV1 5.3.1.
void AV1Parser::FindObus(BitsReader& reader)
{
    std::vector<OBUSpan> obus;
    while (reader.BitsRemaining() > 0)
    {
        // The span includes the OBU's header, so its start is taken before decoding moves the
        // reader.
        const uint8_t* begin = reader.ShowBytes(1);
        AV1OBUHeader header;
        header.Decode(reader);
        // Without a size field the OBU takes all the remaining bytes and ends the loop. The bytes
        // 0A 01 00 are a type 1 header with the size flag set, a size of 1 and one payload byte,
        // which makes a span of 3.
        const uint64_t size = header.obu_has_size_field ? reader.GetLEB128() : reader.BitsRemaining() / 8;
        const uint8_t* payload = reader.GetBytes(size);
        obus.emplace_back(begin, payload + size);
    }
    m_obus = std::move(obus);
}

std::vector<OBUSpan> AV1Parser::GetObusOfType(uint8_t type) const
{
    std::vector<OBUSpan> obus;
    std::ranges::copy_if(m_obus, std::back_inserter(obus), [&](OBUSpan obu) { return GetOBUType(obu) == type; });
    return obus;
}

OBUSpan AV1Parser::GetFirstOBU(uint8_t type) const
{
    const auto obu = std::ranges::find(m_obus, type, GetOBUType);
    if (obu == m_obus.end())
        Raise<BitstreamException>(fmt::format("Can't find obu of type {}", type));
    return *obu;
}

bool AV1Parser::HasSequenceHeader() const
{
    return std::ranges::find(m_obus, OBU_SEQUENCE_HEADER, GetOBUType) != m_obus.end();
}

std::shared_ptr<AV1SequenceHeader> AV1Parser::GetSequenceHeader() const
{
    auto header = std::make_shared<AV1SequenceHeader>();
    for (const OBUSpan obu : GetObusOfType(OBU_SEQUENCE_HEADER))
        header->Decode(obu);
    return header;
}

std::shared_ptr<AV1Parser> AV1Parser::ConvertToAV1C()
{
    // shared_from_this needs a parser that a shared_ptr owns, as the factories create it.
    return HasCodecConfiguration() ? shared_from_this() : CreateFromCodecConfiguration(ObusToAV1C(m_obus));
}

} // namespace Ostrel::Proc::CodecParsers
