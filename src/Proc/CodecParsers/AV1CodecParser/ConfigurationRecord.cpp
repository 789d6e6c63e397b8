/*
 * Converts between AV1 sequence data and the av1C configuration record of ISO media files. Decode
 * reads the four fixed bytes and leaves the reader at the OBUs behind them. ObusToAV1C goes the
 * other way: it decodes the sequence header, writes the same fields in the same order, then
 * appends that OBU and the metadata OBUs.
 */
#include "Proc/CodecParsers/AV1CodecParser/ConfigurationRecord.h"

#include "Host/Proc/BlobFF.h"
#include "Proc/CodecParsers/AV1CodecParser/SequenceHeader.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"

#include <fmt/format.h>

namespace Ostrel::Proc::CodecParsers {
namespace {

constexpr uint8_t AV1C_VERSION = 1;

// The widths must add up to four whole bytes, as the OBUs follow directly: 1 + 7, 3 + 5, six flags
// + 2, and 8.
void AppendRecordHeader(H26xBitstreamBuilder& builder, const AV1SequenceHeader& sequence)
{
    builder.AppendBit(true); // marker
    builder.AppendU64(AV1C_VERSION, 7);
    builder.AppendU64(sequence.seq_profile, 3);
    // The record has room for one level and tier, those of operating point 0.
    builder.AppendU64(sequence.seq_level_idx[0], 5);
    builder.AppendBit(sequence.seq_tier[0]);
    builder.AppendBit(sequence.high_bitdepth);
    builder.AppendBit(sequence.twelve_bit);
    builder.AppendBit(sequence.mono_chrome);
    builder.AppendBit(sequence.subsampling_x);
    builder.AppendBit(sequence.subsampling_y);
    builder.AppendU64(sequence.chroma_sample_position, 2);
    builder.AppendU64(0, 8); // no initial presentation delay
    builder.FlushPendingBits();
}

} // namespace

// AV1 Codec ISO Media File Format Binding, 2.3.3.
void AV1CodecConfigurationRecord::Decode(BitsReader& reader)
{
    *this = {};
    marker = reader.GetBit();
    if (marker != 1)
        Raise<BitstreamException>("Invalid AV1 Codec Configuration box marker");
    version = reader.GetBits<uint8_t>(7);
    if (version != AV1C_VERSION)
        Raise<BitstreamException>(fmt::format("Unsupported AV1 Codec Configuration box version: {}", version));
    seq_profile = reader.GetBits<uint8_t>(3);
    if (seq_profile > AV1_MAX_PROFILE)
        Raise<BitstreamException>("Invalid AV1 profile");
    seq_level_idx_0 = reader.GetBits<uint8_t>(5);
    seq_tier_0 = reader.GetBit();
    high_bitdepth = reader.GetBit();
    twelve_bit = reader.GetBit();
    monochrome = reader.GetBit();
    chroma_subsampling_x = reader.GetBit();
    chroma_subsampling_y = reader.GetBit();
    chroma_sample_position = reader.GetBits<uint8_t>(2);
    reader.SkipBits(3); // reserved
    initial_presentation_delay_present = reader.GetBit();
    // Both branches consume four bits, so the OBUs start at byte 4 either way.
    if (initial_presentation_delay_present)
        initial_presentation_delay_minus_one = reader.GetBits<uint8_t>(4);
    else
        reader.SkipBits(4); // reserved
}

boost::intrusive_ptr<IBlob> ObusToAV1C(const std::vector<OBUSpan>& obus)
{
    AV1SequenceHeader sequence;
    OBUSpan sequenceObu;
    std::vector<OBUSpan> metadataObus;
    for (const OBUSpan obu : obus)
    {
        const uint8_t type = GetOBUType(obu);
        if (type == OBU_SEQUENCE_HEADER)
        {
            // The decoded fields and the span change together, so the record's header describes
            // the very OBU that is appended.
            sequence.Decode(obu);
            sequenceObu = obu;
        }
        else if (type == OBU_METADATA)
            metadataObus.push_back(obu);
    }
    if (sequenceObu.empty())
        Raise<BitstreamException>("No sequence header found");

    // Emulation prevention is an H.26x escape. AV1 has none, so inserted bytes would corrupt the
    // OBUs.
    H26xBitstreamBuilder builder(/*emulationPrevention=*/false);
    AppendRecordHeader(builder, sequence);
    builder.AppendNALU(sequenceObu);
    for (const OBUSpan obu : metadataObus)
        builder.AppendNALU(obu);
    return BlobFF::Create(builder.data(), builder.BytesInBuffer());
}

} // namespace Ostrel::Proc::CodecParsers
