/*
 * Holds the parsing that H.264 and HEVC share: a blob is split into units, and the blob, its
 * framing and the views are then stored together. An absent length size stands for Annex B
 * throughout.
 */
#include "Proc/CodecParsers/CheckedReads.h"
#include "Proc/CodecParsers/H26xBitstreamParser/Framing.h"
#include "Proc/CodecParsers/H26xBitstreamParser/Parsers.h"

namespace Ostrel::Proc::CodecParsers {
namespace {

// Room for a delimiter, parameter sets, SEI and a few slices, so that most packets cost one allocation.
constexpr size_t USUAL_NALUS_PER_PACKET = 8;

} // namespace

bool H26xParser::ParseCodecConfigAsAnnexB(const boost::intrusive_ptr<IBlob>& blob)
{
    RequireConfigurationRole();
    const auto data = GetBytes(blob);
    Require(data.size() >= 4, "Not enougth data to determine header type");

    const uint32_t head = boost::endian::load_big_u32(data.data());
    // Bytes 00 00 00 01 load as 1; 00 00 01 67 load as 0x167, which shifted right by 8 is 1 as
    // well.
    if (head != 1 && head >> 8 != 1)
        return false;

    std::vector<Nalu> nalus;
    FindAnnexBNalus(data, nalus);
    Hold(blob, std::nullopt, std::move(nalus));
    return true;
}

void H26xParser::ParsePacketData(const boost::intrusive_ptr<IBlob>& blob, const Framing& lengthSize)
{
    Require(!m_isCodecConfiguration, "The parser is not suitable for parsing packet data");

    std::vector<Nalu> nalus;
    nalus.reserve(USUAL_NALUS_PER_PACKET);
    if (lengthSize)
        FindMP4Nalus(GetBytes(blob), nalus, *lengthSize);
    else
        FindAnnexBNalus(GetBytes(blob), nalus);
    Hold(blob, lengthSize, std::move(nalus));
}

void H26xParser::RequireConfigurationRole() const
{
    Require(m_isCodecConfiguration, "The parser is not suitable for parsing codec configuration");
}

// The unit views point into the blob's bytes, so the blob has to be kept for as long as they are.
// The callers here parse first and call this last, so data that raises leaves the previous
// contents in place.
void H26xParser::Hold(const boost::intrusive_ptr<IBlob>& blob, const Framing& lengthSize, std::vector<Nalu>&& nalus)
{
    m_naluLengthSize = lengthSize;
    m_blob = blob;
    m_nalus = std::move(nalus);
}

} // namespace Ostrel::Proc::CodecParsers
