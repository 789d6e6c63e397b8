/*
 * Turns a decoded VP9 frame header into the record of the VP codec configuration box, and converts
 * that record to and from its 12-byte body. The profile, bit depth, subsampling and range come
 * from the header, the level is worked out from picture size and frame rate, and the three colour
 * code points come from the caller's colour space. EncodeBlob and DecodeBlob share one byte
 * layout, so a change to one needs the same change in the other. The functions keep no state
 * between calls.
 */
#include "Host/Proc/BlobFF.h"
#include "Proc/CodecParsers/VP9CodecParser.h"

#include <fmt/format.h>

namespace Ostrel::Proc::CodecParsers {
namespace {

constexpr size_t VPCC_SIZE = 12;
constexpr uint8_t VPCC_VERSION = 1;

struct LevelLimits
{
    uint8_t level;
    int64_t lumaSampleRate; // per second
    int64_t lumaPictureSize;
};

// The order matters, because GetVP9Level takes the first row that fits. The level is ten times its
// usual number, so 31 means level 3.1. Rows 52 and 60 allow the same sample rate and differ only
// in picture size.
constexpr LevelLimits LEVELS[] = {
    {10, 829'440, 36'864},           {11, 2'764'800, 73'728},         {20, 4'608'000, 122'880},
    {21, 9'216'000, 245'760},        {30, 20'736'000, 552'960},       {31, 36'864'000, 983'040},
    {40, 83'558'400, 2'228'224},     {41, 160'432'128, 2'228'224},    {50, 311'951'360, 8'912'896},
    {51, 588'251'136, 8'912'896},    {52, 1'176'502'272, 8'912'896},  {60, 1'176'502'272, 35'651'584},
    {61, 2'353'004'544, 35'651'584}, {62, 4'706'009'088, 35'651'584},
};

// By color_space.
constexpr std::array MATRICES = {AVCOL_SPC_UNSPECIFIED, AVCOL_SPC_BT470BG,   AVCOL_SPC_BT709,
                                 AVCOL_SPC_SMPTE170M,   AVCOL_SPC_SMPTE240M, AVCOL_SPC_BT2020_NCL,
                                 AVCOL_SPC_UNSPECIFIED, AVCOL_SPC_RGB};

// Holds a picture size times any frame rate that a file may claim.
__extension__ using Int128 = __int128;

} // namespace

VPCodecConfigurationRecord GetVPCodecConfigurationRecord(const VP9FrameHeader& header,
                                                         const boost::rational<int64_t>& frameRate,
                                                         AVChromaLocation chromaLocation,
                                                         const Conf::ColorSpace& colorSpace)
{
    // A stream that was cut between key frames would pass for 4:4:4 at the lowest level.
    if (!header.IsIntra())
        Raise<BitstreamException>("VP9 frame has no color config");

    return {.profile = header.GetProfile(),
            .level = GetVP9Level(header, frameRate),
            .bitDepth = header.GetBitDepth(),
            .chromaSubsampling = GetVP9ChromaSubsampling(header, chromaLocation),
            .videoFullRangeFlag = header.color_range != 0,
            .colourPrimaries = static_cast<uint32_t>(colorSpace.primaries),
            .transferCharacteristics = static_cast<uint32_t>(colorSpace.transfer),
            .matrixCoefficients = static_cast<uint32_t>(colorSpace.matrix)};
}

uint32_t GetVP9ChromaSubsampling(const VP9FrameHeader& header, AVChromaLocation chromaLocation)
{
    // Only a left chroma location gives the vertical variant. An unspecified location counts as
    // colocated, like the other ones.
    if (header.subsampling_x == 1 && header.subsampling_y == 1)
        return chromaLocation == AVCHROMA_LOC_LEFT ? VP9_CHROMA_420_VERTICAL : VP9_CHROMA_420_COLOCATED;
    if (header.subsampling_x == 1 && header.subsampling_y == 0)
        return VP9_CHROMA_422;
    if (header.subsampling_x == 0 && header.subsampling_y == 0)
        return VP9_CHROMA_444;
    // What arrives here is subsampling in height alone, 4:4:0, for which this function has no
    // code.
    Raise<BitstreamException>("Invalid VP9 chroma subsampling");
}

uint8_t GetVP9Level(const VP9FrameHeader& header, const boost::rational<int64_t>& frameRate)
{
    // The first factor is widened before the product, which could pass the range of int. A
    // 1920x1080 frame is stored as 1919 and 1079 and gives 2,073,600.
    const int64_t pictureSize = (int64_t{header.frame_width_minus_1} + 1) * (header.frame_height_minus_1 + 1);
    // Multiplying before dividing keeps fractional rates exact up to the final truncation. At 30
    // frames per second, 1920x1080 needs 62,208,000 samples, which is too many for level 31 and
    // gives level 40.
    const Int128 sampleRate = Int128{pictureSize} * frameRate.numerator() / frameRate.denominator();
    for (const LevelLimits& limits : LEVELS)
    {
        if (sampleRate <= limits.lumaSampleRate && pictureSize <= limits.lumaPictureSize)
            return limits.level;
    }
    // Reached when the stream exceeds the last row in size or rate.
    return 0;
}

uint32_t ColorSpaceToMatrixCoefficients(const VP9FrameHeader& header)
{
    // The bound matters for a header that was filled by hand, since the three bits read from a
    // stream can't exceed 7.
    return header.color_space < MATRICES.size() ? MATRICES[header.color_space] : AVCOL_SPC_UNSPECIFIED;
}

// The flags and codecInitializationDataSize stay 0.
boost::intrusive_ptr<IBlob> EncodeBlob(const VPCodecConfigurationRecord& record)
{
    auto blob = BlobFF::Create(VPCC_SIZE);
    const auto bytes = blob->GetWritableBytes();
    bytes[0] = VPCC_VERSION;
    bytes[4] = record.profile;
    bytes[5] = record.level;
    // Four bits of depth, three of subsampling and one of range. Depth 10, subsampling 1 and
    // limited range give 160 | 2 | 0 = 162.
    bytes[6] = record.bitDepth << 4 | (record.chromaSubsampling & 7) << 1 | (record.videoFullRangeFlag ? 1 : 0);
    bytes[7] = record.colourPrimaries;
    bytes[8] = record.transferCharacteristics;
    bytes[9] = record.matrixCoefficients;
    return blob;
}

VPCodecConfigurationRecord DecodeBlob(const boost::intrusive_ptr<IBlob>& blob)
{
    const auto bytes = GetBytes(blob);
    // The size must match exactly, so a box that carries codec initialization data is refused too.
    if (bytes.size() != VPCC_SIZE)
        Raise<BitstreamException>(fmt::format("Unsupported VP Codec Configuration box size: {}", bytes.size()));
    if (bytes[0] != VPCC_VERSION)
        Raise<BitstreamException>(fmt::format("Unsupported VP Codec Configuration box version: {}", bytes[0]));

    VPCodecConfigurationRecord record;
    record.profile = bytes[4];
    record.level = bytes[5];
    // Undoes the packing in EncodeBlob: 162 gives depth 10, subsampling 81 & 7 = 1 and range 0.
    record.bitDepth = bytes[6] >> 4;
    record.chromaSubsampling = bytes[6] >> 1 & 7;
    record.videoFullRangeFlag = bytes[6] & 1;
    record.colourPrimaries = bytes[7];
    record.transferCharacteristics = bytes[8];
    record.matrixCoefficients = bytes[9];
    return record;
}

} // namespace Ostrel::Proc::CodecParsers
