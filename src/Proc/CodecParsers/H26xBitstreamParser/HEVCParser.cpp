/*
 * Does for HEVC what the shared base leaves open: it recognises the configuration format,
 * classifies packets by unit type and converts between framings. Raw units pass through
 * NalusToHVCC and are parsed back from the hvcC record it builds. Queries work on the list that
 * the last successful parse stored, and conversions leave that list as it is.
 */
#include "Proc/CodecParsers/H26xBitstreamParser/Records.h"
#include "Proc/CodecParsers/H26xBitstreamParser/Shared.h"
#include "Proc/CodecParsers/HEVCCodecParams.h"

namespace Ostrel::Proc::CodecParsers {
namespace {

// Each refers to the one before it.
constexpr int PARAMETER_SET_TYPES[] = {HEVC_NALU_VPS, HEVC_NALU_SPS, HEVC_NALU_PPS};

} // namespace

std::shared_ptr<HEVC_PS> HEVC_PS::FromCodecConfiguration(const boost::intrusive_ptr<IBlob>& configuration)
{
    return HEVCParser::CreateFromCodecConfiguration(configuration)->GetParameterSets();
}

std::shared_ptr<HEVCParser> HEVCParser::CreateFromCodecConfiguration(const boost::intrusive_ptr<IBlob>& blob)
{
    return MakeConfigurationParser<HEVCParser>(blob);
}

std::shared_ptr<HEVCParser> HEVCParser::CreateFromAnnexBNalus(std::span<const uint8_t> data)
{
    std::vector<Nalu> nalus;
    FindAnnexBNalus(data, nalus);
    // The record takes parameter sets and SEI units; slices in the data are dropped. A missing
    // VPS, SPS or PPS raises.
    return CreateFromCodecConfiguration(NalusToHVCC(nalus, MAX_NALU_LENGTH_SIZE));
}

std::shared_ptr<HEVCParser> HEVCParser::CreateFromMP4Nalus(std::span<const uint8_t> data, uint8_t lengthSize)
{
    std::vector<Nalu> nalus;
    FindMP4Nalus(data, nalus, lengthSize);
    return CreateFromCodecConfiguration(NalusToHVCC(nalus, lengthSize));
}

void HEVCParser::ParseCodecConfiguration(const boost::intrusive_ptr<IBlob>& blob)
{
    RequireConfigurationRole();
    const auto data = GetBytes(blob);
    Require(!data.empty(), "Not enougth data to determine hevc header type");

    if (data.front() == CONFIGURATION_VERSION)
        return ParseHVCC(blob);
    // Tried before the version 0 record, because both begin with a zero byte. A refusal returns
    // false and stores nothing, but data under 4 bytes raises from inside the call.
    if (ParseCodecConfigAsAnnexB(blob))
        return;

    // Muxers from before the record was standardised gave it version 0. Its parameter sets have to
    // decode, which tells such a record from noise.
    try
    {
        ParseHVCC(blob);
        // The first pass stores the units of the old record; this one builds a fresh record from
        // them and stores that instead. The parser thus ends up holding a record with the current
        // version, and the build is what decodes the parameter sets. The old blob stays held until
        // the new one replaces it, so the views are valid while they are copied.
        ParseHVCC(NalusToHVCC(GetNalus(), GetNaluLengthSize()));
    }
    catch (const std::exception&)
    {
        Raise<BitstreamException>("Unable determine hevc header type");
    }
}

void HEVCParser::ParseHVCC(const boost::intrusive_ptr<IBlob>& blob)
{
    RecordContents record = ReadHVCC(GetBytes(blob));
    Hold(blob, record.lengthSize, std::move(record.nalus));
}

std::shared_ptr<H26xParser> HEVCParser::FilterNalus(const NaluFilter& filter) const
{
    // The filter result has to live until Reframe returns, since it owns the bytes of rewritten
    // units. Keep both calls in one expression.
    return Reframe(*this, ApplyNaluFilter(GetNalus(), filter).GetNalus(), GetFraming(), NalusToHVCC);
}

std::shared_ptr<H26xParser> HEVCParser::CreatePacketParser(const boost::intrusive_ptr<IBlob>& packet) const
{
    return MakePacketParser<HEVCParser>(packet, GetFraming());
}

RandomAccessFlags HEVCParser::GetRandomAccessFlags() const
{
    for (const Nalu nalu : GetNalus())
    {
        const int type = GetHEVCNALUType(nalu);
        // The first IRAP, RADL or RASL unit decides. Units of other types, such as the parameter
        // sets and SEI in front of it, are passed over.
        if (IsHEVCIRAP(type))
            return IsHEVCIDR(type) ? IDR_FLAGS : IRAP_FLAGS;
        if (type == HEVC_NALU_RADL_N || type == HEVC_NALU_RADL_R)
            return RANDOM_ACCESS_LEADING;
        // RASL pictures may refer to pictures before the IRAP picture, so they cannot be decoded
        // when decoding starts there; RADL pictures can, and lack the skipped flag.
        if (type == HEVC_NALU_RASL_N || type == HEVC_NALU_RASL_R)
            return RANDOM_ACCESS_LEADING | RANDOM_ACCESS_SKIPPED;
    }
    return 0;
}

bool HEVCParser::HasParameterSets() const
{
    return std::ranges::any_of(PARAMETER_SET_TYPES, [this](int type) { return !GetNalusOfType(type).empty(); });
}

bool HEVCParser::HasAllParameterSets() const
{
    return std::ranges::all_of(PARAMETER_SET_TYPES, [this](int type) { return !GetNalusOfType(type).empty(); });
}

std::shared_ptr<HEVC_PS> HEVCParser::GetParameterSets() const
{
    return DecodeNalusOfTypes<HEVC_PS>(*this, PARAMETER_SET_TYPES);
}

std::vector<Nalu> HEVCParser::GetNalusOfType(int type) const
{
    return SelectNalus(GetNalus(), type, GetHEVCNALUType);
}

Nalu HEVCParser::GetFirstNALU(int type) const
{
    const auto found = std::ranges::find(GetNalus(), type, GetHEVCNALUType);
    if (found == GetNalus().end())
        Raise<BitstreamException>("Can't find nalu of type " + GetHEVCNALUTypeName(type));
    return *found;
}

std::shared_ptr<HEVCParser> HEVCParser::ConvertToHVCC()
{
    if (IsConfigurationRecord())
        return shared_from_this();
    // A length-prefixed parser passes its own prefix size on to the record; Annex B has none and
    // gets 4.
    return CreateFromCodecConfiguration(NalusToHVCC(GetNalus(), GetFraming().value_or(MAX_NALU_LENGTH_SIZE)));
}

std::shared_ptr<H26xParser> HEVCParser::ConvertToAnnexB()
{
    return IsAnnexB() ? shared_from_this() : Reframe(*this, GetNalus(), std::nullopt, NalusToHVCC);
}

} // namespace Ostrel::Proc::CodecParsers
