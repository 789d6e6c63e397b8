#pragma once

// The two forms in which an AAC stream describes itself (ISO/IEC 14496-3): the AudioSpecificConfig of a
// container's track, and the ADTS header before each frame of a raw stream.
//
// A failure is a plain Ostrel::Exception; data that ends inside a field raises Core::CoreException.
//
// A "PCE blob" is a program_config_element without its element id, aligned as if it began on a byte
// boundary, which is how it stands in a two-byte AudioSpecificConfig.

#include "Host/Core/BitIO.h"
#include "Host/Proc/DataPacket.h"

namespace Ostrel::Proc::CodecParsers {

struct AudioSpecificConfig
{
    uint32_t samplingFrequency = 0;     ///< Hz
    uint8_t audioObjectType = 0;        ///< under explicit SBR or PS signalling, that of the core coder
    uint8_t samplingFrequencyIndex = 0; ///< 15 for an explicit frequency
    uint8_t channelConfiguration = 0;   ///< 0 when the channels are given by `pce`
    boost::intrusive_ptr<IBlob> pce;
};

struct ADTSHeader
{
    uint32_t samplingFrequency = 0; ///< Hz
    uint8_t audioObjectType = 0;    ///< the ADTS profile plus 1
    uint8_t samplingFrequencyIndex = 0;
    uint8_t protectionAbsent = 0;     ///< 1 when no CRC follows the header
    uint8_t channelConfiguration = 0; ///< 0 when the channels are given by `pce`
    boost::intrusive_ptr<IBlob> pce;
};

/// How an AudioSpecificConfig signals SBR and PS, ISO/IEC 14496-3 1.6.5 and 1.6.6: hierarchically, by
/// object type 5 or 29 before that of the core, or backward compatibly, by a sync extension behind the
/// core's configuration. Where neither is there, the frames may still carry SBR and PS, which only a
/// decoder finds.
struct SBRSignalling
{
    bool sbrPresentFlag = false;
    uint32_t extensionSamplingFrequency = 0; ///< Hz, the rate of the output; 0 without SBR
    bool psPresentFlag = false;
};

constexpr uint8_t AAC_EXPLICIT_FREQUENCY_INDEX = 15;
constexpr size_t ADTS_HEADER_SIZE = 7; ///< without CRC and PCE

// AudioSpecificConfig

/// True when the object type, the frequency and the channel configuration are all non-zero.
bool IsValidAudioSpecificConfig(const AudioSpecificConfig& config);

AudioSpecificConfig DataToAudioSpecificConfig(std::span<const uint8_t> data);

/// A sync extension is looked for only behind the configuration of an AAC core (object types 1 to 4),
/// the one configuration that is stepped over here.
SBRSignalling DataToSBRSignalling(std::span<const uint8_t> data);

/// Two bytes, then the PCE if there is one. Refuses what they can't express: an explicit frequency, or an
/// object type that needs further fields.
boost::intrusive_ptr<IBlob> AudioSpecificConfigToData(const AudioSpecificConfig& config);

/// Reads an object type, with its escape.
uint8_t GetAudioObjectType(Core::DataBitInput& input);

/// Raises for a rate that has no index.
uint8_t SampleRateToSamplingIndex(uint32_t rate);

/// 0 for the indices 13 to 15; raises for a larger one.
uint32_t SamplingIndexToSampleRate(uint8_t index);

// ADTS headers. A PCE that opens the frame's raw data block counts as part of the header.

bool HasADTSSyncWord(std::span<const uint8_t> data);
ADTSHeader DataToADTSHeader(std::span<const uint8_t> data);

/// The frame length is left 0 (see SetADTSFrameLength), and no CRC is ever written.
boost::intrusive_ptr<IBlob> ADTSHeaderToData(const ADTSHeader& header);

/// In bytes, with the CRC and the PCE; 0 without a sync word. It may exceed the size of the data.
size_t GetADTSHeaderSize(std::span<const uint8_t> data);

/// A copy of the header with its aac_frame_length set.
boost::intrusive_ptr<IBlob> SetADTSFrameLength(const boost::intrusive_ptr<IBlob>& header, size_t length);

// From one form to the other

AudioSpecificConfig ADTStoASC(const ADTSHeader& header);
ADTSHeader ASCtoADTS(const AudioSpecificConfig& config);

/// Null when the data has no sync word.
boost::intrusive_ptr<IBlob> ADTSDataToASCData(const boost::intrusive_ptr<IBlob>& adts);
boost::intrusive_ptr<IBlob> ASCDataToADTSData(const boost::intrusive_ptr<IBlob>& asc);

// Packets. A new packet has the times, flags and side data of the given one.

/// A copy of the packet's header; null when it has no sync word or ends inside the header.
boost::intrusive_ptr<IBlob> ExtractADTSHeader(const AVPacket* packet);

/// Puts the header before the payload: all of it, or only its first 7 bytes, without the PCE.
boost::intrusive_ptr<IDataPacket> InsertADTSHeader(const boost::intrusive_ptr<IDataPacket>& packet,
                                                   const boost::intrusive_ptr<IBlob>& header, bool wholeHeader);

/// Raises when nothing would be left. A packet without a sync word is copied whole.
boost::intrusive_ptr<IDataPacket> RemoveADTSHeader(const boost::intrusive_ptr<IDataPacket>& packet);

// The program_config_element

/// True when the data begins with the element id of a PCE.
bool IsPCEElement(std::span<const uint8_t> data);

/// Reads a PCE from behind its element id into a PCE blob. The input's bytes must be in step with those of
/// the raw data block or the AudioSpecificConfig, as the element aligns itself to them.
boost::intrusive_ptr<IBlob> CopyPCE(Core::DataBitInput& input);

/// The same into an output, to whose bytes the copy aligns itself.
void CopyPCE(Core::DataBitInput& input, Core::DataBitOutput& output);

/// The PCE of an AudioSpecificConfig whose GASpecificConfig begins at `bitOffset`.
boost::intrusive_ptr<IBlob> ExtractPCEFromASCExtradata(std::span<const uint8_t> data, size_t bitOffset);

// Bits

/// Copies any number of bits, and returns the last 8 of them.
uint8_t CopyBits(Core::DataBitInput& input, Core::DataBitOutput& output, size_t count);

/// `base`, with its `width` bits from bit `offset` upwards replaced by the same bits of `value`.
uint8_t ReplaceBits(uint8_t base, uint8_t value, unsigned offset, unsigned width);

} // namespace Ostrel::Proc::CodecParsers
