// AVCDecoderConfigurationRecord, ISO/IEC 14496-15.

#include "Host/Proc/BlobFF.h"
#include "Proc/CodecParsers/H264CodecParams.h"
#include "Proc/CodecParsers/H26xBitstreamParser/Records.h"
#include "Proc/CodecParsers/H26xBitstreamParser/Shared.h"

namespace Ostrel::Proc::CodecParsers {
namespace {

// The record keeps its SPS count in 5 bits, which hold at most 31. NalusToAVCC applies the same
// limit to the PPS, although their count is written in 8 bits.
constexpr size_t MAX_SETS_OF_A_KIND = 31;

void ReadParameterSets(BitsReader& reader, size_t count, std::vector<Nalu>& nalus)
{
    for (size_t i = 0; i < count; ++i)
        nalus.push_back(ReadRecordNalu(reader, "The avcC header contains invalid data"));
}

} // namespace

RecordContents ReadAVCC(std::span<const uint8_t> record)
{
    BitsReader reader(record);
    RecordContents contents;
    reader.SkipBits(32); // version, profile, compatibility and level
    ReadBits(reader, 6, Exactly(0b111111), "The avcC header contains invalid data");
    // Stored as the size less one: the bits 11 read as 3 and mean 4-byte prefixes, so the result
    // is always 1 to 4.
    contents.lengthSize = reader.GetBits<uint8_t>(2) + 1;
    reader.SkipBits(3); // reserved
    ReadParameterSets(reader, reader.GetBits<uint8_t>(5), contents.nalus);
    // The reader stands behind the last SPS here, so the two calls cannot change places. Whatever
    // follows the PPS list is left unread.
    ReadParameterSets(reader, reader.GetBits<uint8_t>(8), contents.nalus);
    return contents;
}

boost::intrusive_ptr<IBlob> NalusToAVCC(const std::vector<Nalu>& nalus, size_t lengthSize)
{
    CheckNaluLengthSize(lengthSize);

    // The store decodes the units, because the profile and level fields below come from its first
    // SPS.
    H264_PS store;
    for (const Nalu nalu : nalus)
        store.AddNALU(nalu);

    const auto sps = SelectNalus(nalus, H264_NALU_SPS, GetH264NALUType);
    const auto pps = SelectNalus(nalus, H264_NALU_PPS, GetH264NALUType);
    Require(!sps.empty() && !pps.empty(), "No sps or pps found!");
    Require(sps.size() <= MAX_SETS_OF_A_KIND, "SPS count is too high");
    Require(pps.size() <= MAX_SETS_OF_A_KIND, "PPS count is too high");

    H26xBitstreamBuilder builder(false);
    builder.AppendU64(CONFIGURATION_VERSION, 8);
    store.sps.front()->AppendProfileAndLevel(builder);
    // These 6, 2, 3 and 5 bits fill two bytes exactly, which puts the SPS list on a byte boundary.
    AppendReserved(builder, 6);
    builder.AppendU64(lengthSize - 1, 2);
    AppendReserved(builder, 3);
    builder.AppendU64(sps.size(), 5);
    AppendRecordNalus(builder, sps, "SPS length is too high");
    builder.AppendU64(pps.size(), 8);
    AppendRecordNalus(builder, pps, "PPS length is too high");
    return BlobFF::Create(builder.GetBytes());
}

} // namespace Ostrel::Proc::CodecParsers
