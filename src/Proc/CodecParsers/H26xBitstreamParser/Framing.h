#pragma once

// The two ways to string NAL units together: behind start codes (ITU-T H.264 Annex B), or behind their
// sizes, each a big-endian number of `lengthSize` bytes (ISO/IEC 14496-15).

#include "Host/Core/Blob.h"
#include "Proc/CodecParsers/Nalu.h"

namespace Ostrel::Proc::CodecParsers {

constexpr size_t MAX_NALU_LENGTH_SIZE = 4;

/// Raises unless the size is 1 to 4.
void CheckNaluLengthSize(size_t lengthSize);

/// Appends the units, none of them empty, as views of the data. Bytes before the first start code are
/// ignored, and zeros that pad the stream stay at the end of the unit before them.
void FindAnnexBNalus(std::span<const uint8_t> data, std::vector<Nalu>& nalus);

/// Appends the units as views of the data. Raises for a length of 0, and for one that overruns the data.
void FindMP4Nalus(std::span<const uint8_t> data, std::vector<Nalu>& nalus, size_t lengthSize);

/// Lays out borrowed units behind 4-byte start codes. An empty unit raises.
class BlobAnnexBMaker
{
public:
    explicit BlobAnnexBMaker(std::span<const Nalu> nalus);

    size_t GetSize() const { return m_size; }

    /// The output has room for GetSize() bytes.
    void Write(uint8_t* output) const;

private:
    size_t m_size = 0;
    std::span<const Nalu> m_nalus;
};

/// Lays out borrowed units behind their sizes. A unit that is empty, or too long for the prefix, raises.
class BlobMp4Maker
{
public:
    BlobMp4Maker(std::span<const Nalu> nalus, size_t lengthSize);

    size_t GetSize() const { return m_size; }

    /// The output has room for GetSize() bytes.
    void Write(uint8_t* output) const;

private:
    size_t m_size = 0;
    size_t m_lengthSize;
    std::span<const Nalu> m_nalus;
};

boost::intrusive_ptr<IBlob> NalusToAnnexB(const std::vector<Nalu>& nalus);
boost::intrusive_ptr<IBlob> NalusToMP4(const std::vector<Nalu>& nalus, size_t lengthSize);

} // namespace Ostrel::Proc::CodecParsers
