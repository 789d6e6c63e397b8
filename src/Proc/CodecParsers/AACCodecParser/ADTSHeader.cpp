/*
 * Converts between ADTS header bytes, ADTSHeader and AudioSpecificConfig, and sets the frame
 * length in finished headers. A conversion from one byte form to the other parses into the first
 * struct, translates it to the second and writes that out. With channel configuration 0 the
 * channels come from a PCE, which is copied field by field because its inner padding depends on
 * where it begins. A new header has frame length 0 until SetADTSFrameLength fills it in.
 */
#include "Host/Core/Exception.h"
#include "Host/Proc/BlobFF.h"
#include "Proc/CodecParsers/AACCodecParser.h"

#include <algorithm>

namespace Ostrel::Proc::CodecParsers {
namespace {

constexpr uint32_t SYNC_WORD = 0xFFF;
constexpr size_t CRC_SIZE = 2;
// The largest value that the 13 bits of aac_frame_length can hold.
constexpr size_t MAX_FRAME_LENGTH = 8191;
constexpr uint32_t VARIABLE_RATE_FULLNESS = 0x7FF;
constexpr uint8_t MAX_OBJECT_TYPE = 3; // AAC SSR

constexpr unsigned ELEMENT_ID_BITS = 3;
constexpr uint32_t ID_PCE = 5;

// The bytes of the element id and the PCE that open a raw data block.
size_t GetPCEElementSize(std::span<const uint8_t> block)
{
    // The length of a PCE shows only once its fields are parsed, so this runs a real copy and
    // throws the output away. A partly read byte counts as used: 10 bytes with 20 bits left give
    // 10 - 2 = 8.
    Core::DataInputMemory memory(block);
    Core::DataBitInput input(memory);
    Core::DataOutputString discarded;
    Core::DataBitOutput output(discarded);
    input.SkipBits(ELEMENT_ID_BITS);
    CopyPCE(input, output);
    return block.size() - input.GetBitsLeft() / 8;
}

void WritePCEElement(Core::DataBitOutput& output, const IBlob& pce)
{
    // The blob is aligned as if it began on a byte boundary, but here the PCE starts 3 bits into a
    // byte. CopyPCE therefore aligns it anew; copying the raw bits would misplace the padding.
    Core::DataInputMemory memory(pce.GetBytes());
    Core::DataBitInput input(memory);
    output.WriteBits(ID_PCE, ELEMENT_ID_BITS);
    CopyPCE(input, output);
}

} // namespace

bool HasADTSSyncWord(std::span<const uint8_t> data)
{
    // The size is checked first, as the word spans two bytes: 0xFF and 0xF1 give 0xFF0 | 0xF =
    // 0xFFF.
    return data.size() >= 2 && (data[0] << 4 | data[1] >> 4) == SYNC_WORD;
}

bool IsPCEElement(std::span<const uint8_t> data)
{
    // The id fills the top 3 bits, so first bytes from 0xA0 to 0xBF match.
    return !data.empty() && data[0] >> (8 - ELEMENT_ID_BITS) == ID_PCE;
}

// adts_fixed_header() and adts_variable_header(), ISO/IEC 14496-3 1.A.2.2.
ADTSHeader DataToADTSHeader(std::span<const uint8_t> data)
{
    Core::DataInputMemory memory(data);
    Core::DataBitInput input(memory);

    ADTSHeader header;
    if (input.ReadBits(12) != SYNC_WORD)
        Raise<Exception>("Invalid data - no sync word found");
    input.SkipBits(3); // ID, layer
    header.protectionAbsent = input.ReadBits(1);
    header.audioObjectType = input.ReadBits(2) + 1;
    header.samplingFrequencyIndex = input.ReadBits(4);
    // Index 15 announces a frequency written out in full, for which an ADTS header has no field.
    // Indices 13 and 14 pass and give 0 Hz.
    if (header.samplingFrequencyIndex == AAC_EXPLICIT_FREQUENCY_INDEX)
        Raise<Exception>("Invalid frequency index");
    header.samplingFrequency = SamplingIndexToSampleRate(header.samplingFrequencyIndex);
    input.SkipBits(1); // private_bit
    header.channelConfiguration = input.ReadBits(3);
    input.SkipBits(4); // original_copy, home, the two copyright bits
    // The frame length counts the header too, so it can't be below 7.
    if (input.ReadBits(13) < ADTS_HEADER_SIZE)
        Raise<Exception>("Frame length is smaller than ADTS header size!");
    input.SkipBits(11); // adts_buffer_fullness
    const uint32_t number_of_raw_data_blocks_in_frame = input.ReadBits(2);
    // The field holds the number of blocks minus 1. With a CRC, several blocks would put a table
    // of block positions before it, and the fixed skip below would miss the first block.
    if (!header.protectionAbsent && number_of_raw_data_blocks_in_frame > 0)
        Raise<Exception>("Multiple RDBs per frame with CRC");

    if (header.channelConfiguration == 0)
    {
        if (!header.protectionAbsent)
            input.SkipBits(CRC_SIZE * 8);
        // Reading the id also moves the input to where CopyPCE expects it. If another element
        // comes first, pce stays null, and ADTStoASC refuses the header.
        if (input.ReadBits(ELEMENT_ID_BITS) == ID_PCE)
            header.pce = CopyPCE(input);
    }
    return header;
}

boost::intrusive_ptr<IBlob> ADTSHeaderToData(const ADTSHeader& header)
{
    Core::DataOutputString bytes;
    Core::DataBitOutput output(bytes);
    output.WriteBits(SYNC_WORD, 12);
    output.WriteBits(0, 3); // ID, layer
    output.WriteBits(header.protectionAbsent, 1);
    // Undoes the plus 1 of DataToADTSHeader: object type 2 is stored as 1.
    output.WriteBits(header.audioObjectType - 1, 2);
    output.WriteBits(header.samplingFrequencyIndex, 4);
    output.WriteBits(0, 1); // private_bit
    output.WriteBits(header.channelConfiguration, 3);
    output.WriteBits(0, 4);  // original_copy, home, the two copyright bits
    output.WriteBits(0, 13); // aac_frame_length
    output.WriteBits(VARIABLE_RATE_FULLNESS, 11);
    output.WriteBits(0, 2); // number_of_raw_data_blocks_in_frame

    // The fields above add up to 56 bits, so the PCE element begins on a byte boundary, right
    // behind the 7 bytes.
    if (header.channelConfiguration == 0)
    {
        if (!header.pce)
            Raise<Exception>("PCE data not found");
        WritePCEElement(output, *header.pce);
    }
    return BlobFF::Create(bytes.GetBytes());
}

size_t GetADTSHeaderSize(std::span<const uint8_t> data)
{
    if (!HasADTSSyncWord(data))
        return 0;
    const bool protectionAbsent = data[1] & 1;
    const size_t size = ADTS_HEADER_SIZE + (protectionAbsent ? 0 : CRC_SIZE);
    // The clamp keeps subspan within bounds when the data ends early; the block is then empty and
    // only the fixed size is returned, such as 9 for 7 bytes with a CRC flag. A PCE is counted
    // here whatever the channel configuration says.
    const auto block = data.subspan(std::min(size, data.size()));
    return IsPCEElement(block) ? size + GetPCEElementSize(block) : size;
}

uint8_t ReplaceBits(uint8_t base, uint8_t value, unsigned offset, unsigned width)
{
    // The limits of 8 keep the shifts defined for large arguments. Offset 5 and width 3 give the
    // mask 0xE0, so base 0x1F and value 0x60 make 0x7F.
    const unsigned mask = ((1U << std::min(width, 8U)) - 1) << std::min(offset, 8U);
    return (base & ~mask) | (value & mask);
}

boost::intrusive_ptr<IBlob> SetADTSFrameLength(const boost::intrusive_ptr<IBlob>& header, size_t length)
{
    const auto bytes = GetBytes(header);
    if (bytes.size() < ADTS_HEADER_SIZE || !HasADTSSyncWord(bytes))
        Raise<Exception>("Given ADTS header is not valid. Frame length cannot be set.");
    if (length > MAX_FRAME_LENGTH)
        Raise<Exception>("Packet data is too large for ADTS format!");

    auto result = BlobFF::Create(bytes);
    const auto copy = result->GetWritableBytes();
    // The 13 bits begin at bit 30 and so touch three bytes, whose other bits must survive. A
    // length of 5003 puts 2 into the low bits of byte 3, 113 into byte 4 and 3 into the top bits
    // of byte 5: 2 * 2048 + 113 * 8 + 3. The length is stored as given, so it must already include
    // the header.
    copy[3] = ReplaceBits(copy[3], length >> 11, 0, 2);
    copy[4] = length >> 3;
    copy[5] = ReplaceBits(copy[5], length << 5, 5, 3);
    return result;
}

AudioSpecificConfig ADTStoASC(const ADTSHeader& header)
{
    if (header.channelConfiguration == 0 && !header.pce)
        Raise<Exception>("PCE data not found");
    if (header.samplingFrequencyIndex > AAC_EXPLICIT_FREQUENCY_INDEX)
        Raise<Exception>("Illegal sample rate index for ASC");
    return {.samplingFrequency = header.samplingFrequency,
            .audioObjectType = header.audioObjectType,
            .samplingFrequencyIndex = header.samplingFrequencyIndex,
            .channelConfiguration = header.channelConfiguration,
            .pce = header.pce};
}

ADTSHeader ASCtoADTS(const AudioSpecificConfig& config)
{
    // Under SBR or PS signalling this is the core's type, so such a configuration can pass; the
    // signalling itself has no place in the header and is dropped.
    if (config.audioObjectType > MAX_OBJECT_TYPE)
        Raise<Exception>("Given MPEG-4 AOT is not allowed in ADTS");
    if (config.samplingFrequencyIndex == AAC_EXPLICIT_FREQUENCY_INDEX)
        Raise<Exception>("Illegal sample rate index for ADTS");
    if (config.channelConfiguration == 0 && !config.pce)
        Raise<Exception>("PCE data not found");
    // protectionAbsent is 1 because ADTSHeaderToData writes no CRC.
    return {.samplingFrequency = config.samplingFrequency,
            .audioObjectType = config.audioObjectType,
            .samplingFrequencyIndex = config.samplingFrequencyIndex,
            .protectionAbsent = 1,
            .channelConfiguration = config.channelConfiguration,
            .pce = config.pce};
}

boost::intrusive_ptr<IBlob> ADTSDataToASCData(const boost::intrusive_ptr<IBlob>& adts)
{
    // Tested beforehand because DataToADTSHeader would raise; other defects in the header still
    // do.
    if (!HasADTSSyncWord(GetBytes(adts)))
        return nullptr;
    return AudioSpecificConfigToData(ADTStoASC(DataToADTSHeader(GetBytes(adts))));
}

boost::intrusive_ptr<IBlob> ASCDataToADTSData(const boost::intrusive_ptr<IBlob>& asc)
{
    return ADTSHeaderToData(ASCtoADTS(DataToAudioSpecificConfig(GetBytes(asc))));
}

} // namespace Ostrel::Proc::CodecParsers
