/*
 * Reads H.264 configurations and packets into a list of NAL units and answers questions about them
 * by unit type. Raw units, whether Annex B or length-prefixed, are first packed into an avcC
 * record, which is then parsed like one that came from a container. Conversions return the same
 * parser where the framing already fits and a new one otherwise.
 */
#include "Proc/CodecParsers/H264CodecParams.h"
#include "Proc/CodecParsers/H26xBitstreamParser/Records.h"
#include "Proc/CodecParsers/H26xBitstreamParser/Shared.h"

#include <string>

namespace Ostrel::Proc::CodecParsers {
namespace {

// Each refers to the one before it.
constexpr int PARAMETER_SET_TYPES[] = {H264_NALU_SPS, H264_NALU_PPS};

} // namespace

std::shared_ptr<H264_PS> H264_PS::FromCodecConfiguration(const boost::intrusive_ptr<IBlob>& configuration)
{
    return H264Parser::CreateFromCodecConfiguration(configuration)->GetParameterSets();
}

std::shared_ptr<H264Parser> H264Parser::CreateFromCodecConfiguration(const boost::intrusive_ptr<IBlob>& blob)
{
    return MakeConfigurationParser<H264Parser>(blob);
}

std::shared_ptr<H264Parser> H264Parser::CreateFromAnnexBNalus(std::span<const uint8_t> data)
{
    std::vector<Nalu> nalus;
    FindAnnexBNalus(data, nalus);
    // NalusToAVCC keeps the SPS and PPS and leaves out other units, and it raises if either kind
    // is missing. The new parser therefore works on the built record, not on the caller's bytes.
    return CreateFromCodecConfiguration(NalusToAVCC(nalus, MAX_NALU_LENGTH_SIZE));
}

std::shared_ptr<H264Parser> H264Parser::CreateFromMP4Nalus(std::span<const uint8_t> data, uint8_t lengthSize)
{
    std::vector<Nalu> nalus;
    FindMP4Nalus(data, nalus, lengthSize);
    return CreateFromCodecConfiguration(NalusToAVCC(nalus, lengthSize));
}

void H264Parser::ParseCodecConfiguration(const boost::intrusive_ptr<IBlob>& blob)
{
    RequireConfigurationRole();
    const auto data = GetBytes(blob);
    Require(!data.empty(), "Not enougth data to determine h264 header type");

    // Annex B data starts with a zero byte, so the first byte is enough to tell it from a record.
    if (data.front() == CONFIGURATION_VERSION)
    {
        RecordContents record = ReadAVCC(data);
        Hold(blob, record.lengthSize, std::move(record.nalus));
    }
    else if (!ParseCodecConfigAsAnnexB(blob))
    {
        Raise<BitstreamException>("Unable determine h264 header type");
    }
}

std::shared_ptr<H26xParser> H264Parser::FilterNalus(const NaluFilter& filter) const
{
    // Rewritten units are views into builders owned by the temporary filter result. It lives until
    // this full expression ends, so taking the unit list out into a statement of its own would
    // leave the views dangling.
    return Reframe(*this, ApplyNaluFilter(GetNalus(), filter).GetNalus(), GetFraming(), NalusToAVCC);
}

std::shared_ptr<H26xParser> H264Parser::CreatePacketParser(const boost::intrusive_ptr<IBlob>& packet) const
{
    return MakePacketParser<H264Parser>(packet, GetFraming());
}

RandomAccessFlags H264Parser::GetRandomAccessFlags() const
{
    for (const Nalu nalu : GetNalus())
    {
        if (GetH264SliceType(nalu) == H264_SLICE_I)
            return IsH264IDR(GetH264NALUType(nalu)) ? IDR_FLAGS : RANDOM_ACCESS_INTRA;
    }
    return 0;
}

bool H264Parser::HasParameterSets() const
{
    return std::ranges::any_of(PARAMETER_SET_TYPES, [this](int type) { return !GetNalusOfType(type).empty(); });
}

bool H264Parser::HasAllParameterSets() const
{
    return std::ranges::all_of(PARAMETER_SET_TYPES, [this](int type) { return !GetNalusOfType(type).empty(); });
}

std::shared_ptr<H264_PS> H264Parser::GetParameterSets() const
{
    return DecodeNalusOfTypes<H264_PS>(*this, PARAMETER_SET_TYPES);
}

std::vector<Nalu> H264Parser::GetNalusOfType(int type) const
{
    return SelectNalus(GetNalus(), type, GetH264NALUType);
}

Nalu H264Parser::GetFirstNALU(int type) const
{
    const auto found = std::ranges::find(GetNalus(), type, GetH264NALUType);
    if (found == GetNalus().end())
        Raise<BitstreamException>("Can't find nalu of type " + std::to_string(type));
    return *found;
}

std::shared_ptr<H264Parser> H264Parser::ConvertToAVCC()
{
    if (IsConfigurationRecord())
        return shared_from_this();
    // Annex B has no prefix size to carry over, so its record announces 4-byte prefixes.
    return CreateFromCodecConfiguration(NalusToAVCC(GetNalus(), GetFraming().value_or(MAX_NALU_LENGTH_SIZE)));
}

std::shared_ptr<H26xParser> H264Parser::ConvertToAnnexB()
{
    return IsAnnexB() ? shared_from_this() : Reframe(*this, GetNalus(), std::nullopt, NalusToAVCC);
}

} // namespace Ostrel::Proc::CodecParsers
