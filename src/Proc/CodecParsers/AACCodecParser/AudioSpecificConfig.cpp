/*
 * Reads and writes the MPEG-4 AudioSpecificConfig, a bit-packed AAC setup record, and maps sample
 * rates to their indexes. DataToAudioSpecificConfig goes through explicit SBR or PS signalling to
 * reach the core object type, and takes a PCE when the channel configuration is 0.
 * DataToSBRSignalling walks the same bytes on its own to report SBR and PS, including the form
 * that trails the core config. AudioSpecificConfigToData writes just the short core form. Each
 * field's position follows from those before it, so the order of reads matters.
 */
#include "Host/Core/Exception.h"
#include "Host/Proc/BlobFF.h"
#include "Proc/CodecParsers/AACCodecParser.h"

#include <algorithm>
#include <array>

namespace Ostrel::Proc::CodecParsers {
namespace {

// ISO/IEC 14496-3, table 1.17.
enum AudioObjectType : uint8_t
{
    AOT_AAC_MAIN = 1,
    AOT_AAC_LTP = 4,
    AOT_SBR = 5,
    AOT_TWINVQ = 7,
    AOT_ER_BSAC = 22,
    AOT_PS = 29,
    AOT_ESCAPE = 31,
    AOT_ALS = 36,
};

// ISO/IEC 14496-3, table 1.18.
constexpr std::array<uint32_t, 16> SAMPLE_RATES = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                                   16000, 12000, 11025, 8000,  7350,  0,     0,     0};

constexpr uint8_t MAX_CHANNEL_CONFIGURATION = 7;

// syncExtensionType, ISO/IEC 14496-3 1.6.2.1, with the smallest field that follows each.
constexpr unsigned SYNC_EXTENSION_TYPE_BITS = 11;
constexpr uint32_t SYNC_EXTENSION_SBR = 0x2B7;
constexpr unsigned SYNC_EXTENSION_SBR_BITS = SYNC_EXTENSION_TYPE_BITS + 5; // extensionAudioObjectType
constexpr uint32_t SYNC_EXTENSION_PS = 0x548;
constexpr unsigned SYNC_EXTENSION_PS_BITS = SYNC_EXTENSION_TYPE_BITS + 1; // psPresentFlag
constexpr uint32_t ALS_ID = 0x414C53;                                     // "ALS"

// frameLengthFlag, dependsOnCoreCoder and extensionFlag of the GASpecificConfig.
constexpr unsigned GA_FLAG_BITS = 3;

// The explicit index means that the rate itself follows in 24 bits. The reserved indexes 13 and 14
// give 0, which IsValidAudioSpecificConfig turns down.
uint32_t ReadSamplingFrequency(Core::DataBitInput& input, uint8_t index)
{
    return index == AAC_EXPLICIT_FREQUENCY_INDEX ? input.ReadBits(24) : SAMPLE_RATES[index];
}

// What explicit SBR or PS signalling adds. Gives the object type of the core coder.
uint8_t ReadExtension(Core::DataBitInput& input)
{
    // The extension's rate is read just to move past it; DataToSBRSignalling is the one that
    // reports it.
    ReadSamplingFrequency(input, input.ReadBits(4));
    const uint8_t coreType = GetAudioObjectType(input);
    if (coreType == AOT_ER_BSAC)
        input.SkipBits(4); // extensionChannelConfiguration
    return coreType;
}

void SkipALSPrefix(Core::DataBitInput& input)
{
    input.SkipBits(5); // fillBits
    if (input.ReadBits(24) != ALS_ID)
        input.SkipBits(24);
}

// Object types 1 to 4 are Main, LC, SSR and LTP, whose config SkipCoreConfig can walk.
bool IsAACCore(uint8_t audioObjectType)
{
    return audioObjectType >= AOT_AAC_MAIN && audioObjectType <= AOT_AAC_LTP;
}

// GASpecificConfig(), ISO/IEC 14496-3 4.4.1, as the AAC core's object types have it.
void SkipCoreConfig(Core::DataBitInput& input, uint8_t channelConfiguration)
{
    input.SkipBits(1);      // frameLengthFlag
    if (input.ReadBits(1))  // dependsOnCoreCoder
        input.SkipBits(14); // coreCoderDelay
    const bool extensionFlag = input.ReadBits(1);
    // Channel configuration 0 puts a PCE here. Its length is known only by parsing it, so it is
    // copied to a throwaway output to move the input past it.
    if (channelConfiguration == 0)
    {
        Core::DataOutputString ignored;
        Core::DataBitOutput output(ignored);
        CopyPCE(input, output);
    }
    if (extensionFlag)
        input.SkipBits(1); // extensionFlag3
}

// Every other object type has more than the three flags behind its channel configuration.
bool FitsTwoBytes(uint8_t audioObjectType)
{
    return IsAACCore(audioObjectType) || audioObjectType == AOT_TWINVQ;
}

} // namespace

bool IsValidAudioSpecificConfig(const AudioSpecificConfig& config)
{
    return config.audioObjectType != 0 && config.samplingFrequency != 0 && config.channelConfiguration != 0;
}

uint8_t GetAudioObjectType(Core::DataBitInput& input)
{
    const uint8_t type = input.ReadBits(5);
    // The escape value adds six more bits to 32: a 31 followed by 4 gives 36, which is ALS.
    return type == AOT_ESCAPE ? 32 + input.ReadBits(6) : type;
}

// AudioSpecificConfig(), ISO/IEC 14496-3 1.6.2.1.
AudioSpecificConfig DataToAudioSpecificConfig(std::span<const uint8_t> data)
{
    Core::DataInputMemory memory(data);
    Core::DataBitInput input(memory);

    AudioSpecificConfig config;
    config.audioObjectType = GetAudioObjectType(input);
    config.samplingFrequencyIndex = input.ReadBits(4);
    config.samplingFrequency = ReadSamplingFrequency(input, config.samplingFrequencyIndex);
    // The table's first entry is its largest, so this can only stop an explicit 24-bit rate.
    if (config.samplingFrequency > SAMPLE_RATES.front())
        Raise<Exception>("Invalid sample rate");
    config.channelConfiguration = input.ReadBits(4);
    if (config.channelConfiguration > MAX_CHANNEL_CONFIGURATION)
        Raise<Exception>("Invalid channel configuration");

    // With explicit signalling the first object type names the extension and the core's type comes
    // later. Replacing it makes the result describe the core, whose rate samplingFrequency already
    // holds.
    if (config.audioObjectType == AOT_SBR || config.audioObjectType == AOT_PS)
        config.audioObjectType = ReadExtension(input);
    if (config.audioObjectType == AOT_ALS)
        SkipALSPrefix(input);
    // The bits consumed so far give the offset of the core config. For plain AAC with a rate from
    // the table that is 5 + 4 + 4 = 13.
    if (config.channelConfiguration == 0)
        config.pce = ExtractPCEFromASCExtradata(data, data.size() * 8 - input.GetBitsLeft());
    return config;
}

SBRSignalling DataToSBRSignalling(std::span<const uint8_t> data)
{
    Core::DataInputMemory memory(data);
    Core::DataBitInput input(memory);

    SBRSignalling signalling;
    const uint8_t audioObjectType = GetAudioObjectType(input);
    ReadSamplingFrequency(input, input.ReadBits(4));
    const uint8_t channelConfiguration = input.ReadBits(4);
    // A leading SBR or PS type settles the matter, and PS implies SBR.
    if (audioObjectType == AOT_SBR || audioObjectType == AOT_PS)
    {
        signalling.sbrPresentFlag = true;
        signalling.extensionSamplingFrequency = ReadSamplingFrequency(input, input.ReadBits(4));
        signalling.psPresentFlag = audioObjectType == AOT_PS;
        return signalling;
    }
    // The trailing extension can be found only when the length of the core config before it can be
    // worked out.
    if (!IsAACCore(audioObjectType))
        return signalling;

    SkipCoreConfig(input, channelConfiguration);
    // The length test must come first, so that a short config ends the search instead of being
    // read past its end. A two-byte AAC-LC config has 16 - 13 - 3 = 0 bits left here, and 16 are
    // needed.
    if (input.GetBitsLeft() < SYNC_EXTENSION_SBR_BITS ||
        input.ReadBits(SYNC_EXTENSION_TYPE_BITS) != SYNC_EXTENSION_SBR || GetAudioObjectType(input) != AOT_SBR)
        return signalling;
    signalling.sbrPresentFlag = input.ReadBits(1);
    if (!signalling.sbrPresentFlag)
        return signalling;
    signalling.extensionSamplingFrequency = ReadSamplingFrequency(input, input.ReadBits(4));
    if (input.GetBitsLeft() >= SYNC_EXTENSION_PS_BITS && input.ReadBits(SYNC_EXTENSION_TYPE_BITS) == SYNC_EXTENSION_PS)
        signalling.psPresentFlag = input.ReadBits(1);
    return signalling;
}

boost::intrusive_ptr<IBlob> AudioSpecificConfigToData(const AudioSpecificConfig& config)
{
    if (config.channelConfiguration == 0 && !config.pce)
        Raise<Exception>("PCE data not found");
    if (!FitsTwoBytes(config.audioObjectType))
        Raise<Exception>("Given MPEG-4 AOT is not allowed in a two-byte ASC");
    // An explicit rate would need 24 more bits, which the short form has no room for.
    if (config.samplingFrequencyIndex >= AAC_EXPLICIT_FREQUENCY_INDEX)
        Raise<Exception>("Illegal sample rate index for ASC");
    if (config.channelConfiguration > MAX_CHANNEL_CONFIGURATION)
        Raise<Exception>("Invalid channel configuration");

    Core::DataOutputString bytes;
    Core::DataBitOutput output(bytes);
    // AAC-LC (2) at 44100 Hz (index 4) in stereo (2) gives 00010 0100 0010 000, the bytes 0x12
    // 0x10.
    output.WriteBits(config.audioObjectType, 5);
    output.WriteBits(config.samplingFrequencyIndex, 4);
    output.WriteBits(config.channelConfiguration, 4);
    // The three zero flags bring the 13 bits to 16, so a PCE starts on a byte boundary and its own
    // alignment still holds.
    output.WriteBits(0, GA_FLAG_BITS);
    if (config.channelConfiguration == 0)
    {
        for (const uint8_t byte : config.pce->GetBytes())
            output.WriteBits(byte, 8);
    }
    return BlobFF::Create(bytes.GetBytes());
}

boost::intrusive_ptr<IBlob> ExtractPCEFromASCExtradata(std::span<const uint8_t> data, size_t bitOffset)
{
    Core::DataInputMemory memory(data);
    Core::DataBitInput input(memory);
    // The first test keeps the sum in the second from wrapping around when bitOffset is huge.
    if (bitOffset >= input.GetBitsLeft() || bitOffset + GA_FLAG_BITS >= input.GetBitsLeft())
        Raise<Exception>("Invalid PCE data");
    input.SkipBits(bitOffset + GA_FLAG_BITS);
    return CopyPCE(input);
}

uint8_t SampleRateToSamplingIndex(uint32_t rate)
{
    // The match is exact: 44100 gives 4, while 44099 raises.
    const auto entry = std::ranges::find(SAMPLE_RATES, rate);
    if (entry == SAMPLE_RATES.end())
        Raise<Exception>("Invalid sample rate value");
    return entry - SAMPLE_RATES.begin();
}

uint32_t SamplingIndexToSampleRate(uint8_t index)
{
    // Reserved indexes inside the table give 0 and do not raise; 16 and above do.
    if (index >= SAMPLE_RATES.size())
        Raise<Exception>("Invalid sample rate index");
    return SAMPLE_RATES[index];
}

} // namespace Ostrel::Proc::CodecParsers
