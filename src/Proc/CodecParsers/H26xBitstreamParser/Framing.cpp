/*
 * Splits a byte stream into views of its NAL units and lays such units out again in either
 * framing. The finders append to the caller's list and copy no payload, so the data has to outlive
 * the list. The makers work in two steps: the constructor checks the units and adds up the size,
 * then Write fills a buffer of that size without checking again.
 */
#include "Proc/CodecParsers/H26xBitstreamParser/Framing.h"

#include "Host/Proc/BlobFF.h"
#include "Proc/CodecParsers/CheckedReads.h"

#include <array>

namespace Ostrel::Proc::CodecParsers {
namespace {

constexpr std::array<uint8_t, 4> LONG_START_CODE = {0, 0, 0, 1};
constexpr size_t SHORT_START_CODE_SIZE = 3;

// The size is known before the blob exists, so the blob is allocated once and filled in place.
template <class Maker>
boost::intrusive_ptr<IBlob> MakeBlob(const Maker& maker)
{
    auto blob = BlobFF::Create(maker.GetSize());
    maker.Write(blob->GetWritableBytes().data());
    return blob;
}

} // namespace

void CheckNaluLengthSize(size_t lengthSize)
{
    Require(lengthSize >= 1 && lengthSize <= MAX_NALU_LENGTH_SIZE, "Invalid NALU length size");
}

void FindAnnexBNalus(std::span<const uint8_t> data, std::vector<Nalu>& nalus)
{
    for (size_t next = FindStartCode(data); next < data.size();)
    {
        data = data.subspan(next + SHORT_START_CODE_SIZE);
        next = FindStartCode(data);

        // For 67 42 00 00 00 01 68 the 3-byte code is found at 3, and the zero at 2 belongs to a
        // 4-byte code, so the unit is 67 42. Without the test against the data's size, the last
        // unit would lose a final zero of its own.
        const bool beforeLongStartCode = next > 0 && next < data.size() && data[next - 1] == 0;
        const size_t size = beforeLongStartCode ? next - 1 : next;
        // Two start codes in a row leave nothing between them.
        if (size > 0)
            nalus.push_back(data.first(size));
    }
}

void FindMP4Nalus(std::span<const uint8_t> data, std::vector<Nalu>& nalus, size_t lengthSize)
{
    // A prefix of no bytes is refused below, as the length 0 that it reads.
    Require(lengthSize <= MAX_NALU_LENGTH_SIZE, "Invalid NALU length size");

    for (BitsReader reader(data); reader.BitsRemaining() > 0;)
    {
        const size_t length = ReadBits(reader, 8 * lengthSize, AtLeast(1), "The MP4 packet contains zero NALU length");
        nalus.emplace_back(reader.GetBytes(length), length);
    }
}

BlobAnnexBMaker::BlobAnnexBMaker(std::span<const Nalu> nalus) : m_nalus(nalus)
{
    for (const Nalu nalu : nalus)
    {
        Require(!nalu.empty(), "Empty NALU");
        m_size += LONG_START_CODE.size() + nalu.size();
    }
}

void BlobAnnexBMaker::Write(uint8_t* output) const
{
    for (const Nalu nalu : m_nalus)
    {
        output = std::ranges::copy(LONG_START_CODE, output).out;
        output = std::copy_n(nalu.data(), nalu.size(), output);
    }
}

BlobMp4Maker::BlobMp4Maker(std::span<const Nalu> nalus, size_t lengthSize) : m_lengthSize(lengthSize), m_nalus(nalus)
{
    CheckNaluLengthSize(lengthSize);
    for (const Nalu nalu : nalus)
    {
        Require(!nalu.empty(), "Empty NALU");
        // A 1-byte prefix admits sizes up to 255. The shift needs 64 bits, since a 4-byte prefix
        // shifts by 32.
        Require(nalu.size() < (uint64_t{1} << (8 * lengthSize)), "NALU length is too high");
        m_size += lengthSize + nalu.size();
    }
}

void BlobMp4Maker::Write(uint8_t* output) const
{
    for (const Nalu nalu : m_nalus)
    {
        // Highest byte first: size 0x0105 behind a 2-byte prefix is written as 01 05.
        for (size_t byte = m_lengthSize; byte-- > 0;)
            *output++ = static_cast<uint8_t>(nalu.size() >> (8 * byte));
        output = std::copy_n(nalu.data(), nalu.size(), output);
    }
}

boost::intrusive_ptr<IBlob> NalusToAnnexB(const std::vector<Nalu>& nalus)
{
    return MakeBlob(BlobAnnexBMaker(nalus));
}

boost::intrusive_ptr<IBlob> NalusToMP4(const std::vector<Nalu>& nalus, size_t lengthSize)
{
    return MakeBlob(BlobMp4Maker(nalus, lengthSize));
}

} // namespace Ostrel::Proc::CodecParsers
