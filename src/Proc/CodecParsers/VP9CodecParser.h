#pragma once

// The start of a VP9 frame, and the payload of the vpcC box. Every failure is a BitstreamException.

#include "Host/Conf/ColorSpace.h"
#include "Host/Proc/DataPacket.h"
#include "Proc/CodecParsers/BitsReader.h"

#include <boost/rational.hpp>

#include <array>

namespace Ostrel::Proc::CodecParsers {

/// uncompressed_header() of the VP9 bitstream standard (6.2), as far as the interpolation filter.
struct VP9FrameHeader
{
    uint8_t frame_marker = 0;
    uint8_t profile_low_bit = 0;
    uint8_t profile_high_bit = 0;
    uint8_t show_existing_frame = 0;
    uint8_t frame_to_show_map_idx = 0;
    uint8_t frame_type = 0; ///< 0 for a key frame
    uint8_t show_frame = 0;
    uint8_t error_resilient_mode = 0;

    uint8_t ten_or_twelve_bit = 0;
    uint8_t color_space = 0;
    uint8_t color_range = 0;
    uint8_t subsampling_x = 0;
    uint8_t subsampling_y = 0;

    uint8_t refresh_frame_flags = 0;
    uint8_t intra_only = 0;
    uint8_t reset_frame_context = 0;
    std::array<uint8_t, 3> ref_frame_idx{};
    std::array<uint8_t, 4> ref_frame_sign_bias{}; ///< entry 0, the intra frame's, is unused
    uint8_t allow_high_precision_mv = 0;
    std::array<uint8_t, 3> found_ref{};

    /// The sizes stay 0 in a frame that takes them from a reference.
    uint16_t frame_width_minus_1 = 0;
    uint16_t frame_height_minus_1 = 0;
    uint8_t render_and_frame_size_different = 0;
    uint16_t render_width_minus_1 = 0;
    uint16_t render_height_minus_1 = 0;

    uint8_t is_filter_switchable = 0;
    uint8_t raw_interpolation_filter = 0;

    /// Beyond the part that is read: always 0.
    uint8_t loop_filter_level = 0;
    uint16_t header_size_in_bytes = 0;

    /// Resets the record and reads the header at the start of the bytes. A failure leaves it partly filled.
    void Decode(std::span<const uint8_t> bytes);
    void Decode(const uint8_t* data, size_t size) { Decode({data, size}); }
    void Decode(const boost::intrusive_ptr<IBlob>& blob) { Decode(GetBytes(blob)); }
    void Decode(const AVPacket* packet) { Decode(GetPayload(*packet)); }
    void Decode(const boost::intrusive_ptr<IDataPacket>& packet) { Decode(packet->GetAVPacket()); }

    uint8_t GetProfile() const { return 2 * profile_high_bit + profile_low_bit; }
    uint8_t GetBitDepth() const;

    /// Only key frames and intra-only frames state their colour configuration.
    bool IsIntra() const;

    static void CheckSyncCode(BitsReader& reader);
    void DecodeColorConfig(BitsReader& reader);
    void DecodeFrameSize(BitsReader& reader);
    void DecodeRenderSize(BitsReader& reader);

private:
    void DecodeKeyFrame(BitsReader& reader);
    void DecodeIntraOnlyFrame(BitsReader& reader);
    void DecodeInterFrame(BitsReader& reader);
};

// Values of VPCodecConfigurationRecord::chromaSubsampling.
constexpr uint32_t VP9_CHROMA_420_VERTICAL = 0;
constexpr uint32_t VP9_CHROMA_420_COLOCATED = 1;
constexpr uint32_t VP9_CHROMA_422 = 2;
constexpr uint32_t VP9_CHROMA_444 = 3;

struct VPCodecConfigurationRecord
{
    uint8_t profile = 0;
    uint8_t level = 0; ///< times ten; 0 when none fits
    uint8_t bitDepth = 0;
    uint32_t chromaSubsampling = 0;
    bool videoFullRangeFlag = false;

    /// Code points of ITU-T H.273.
    uint32_t colourPrimaries = AVCOL_PRI_UNSPECIFIED;
    uint32_t transferCharacteristics = AVCOL_TRC_UNSPECIFIED;
    uint32_t matrixCoefficients = AVCOL_SPC_UNSPECIFIED;

    bool operator==(const VPCodecConfigurationRecord&) const = default;
};

/// The header must be that of an intra frame. The colour fields come from `colorSpace` alone.
VPCodecConfigurationRecord GetVPCodecConfigurationRecord(const VP9FrameHeader& header,
                                                         const boost::rational<int64_t>& frameRate,
                                                         AVChromaLocation chromaLocation,
                                                         const Conf::ColorSpace& colorSpace);

/// Raises for 4:4:0, which the record can't express.
uint32_t GetVP9ChromaSubsampling(const VP9FrameHeader& header, AVChromaLocation chromaLocation);

/// The lowest level that allows the picture size and its rate, or 0. An unknown frame rate is 0.
uint8_t GetVP9Level(const VP9FrameHeader& header, const boost::rational<int64_t>& frameRate);

/// The ITU-T H.273 code point for the header's color_space.
uint32_t ColorSpaceToMatrixCoefficients(const VP9FrameHeader& header);

/// The 12 bytes of a vpcC box of version 1, from its version field on.
boost::intrusive_ptr<IBlob> EncodeBlob(const VPCodecConfigurationRecord& record);
VPCodecConfigurationRecord DecodeBlob(const boost::intrusive_ptr<IBlob>& blob);

} // namespace Ostrel::Proc::CodecParsers
