#pragma once

#include "Host/Core/Blob.h"
#include "Proc/CodecParsers/H264CodecParams/NALUnit.h"
#include "Proc/CodecParsers/H26xBitstreamParser/NaluFilter.h"

#include <memory>
#include <optional>

namespace Ostrel::Proc::CodecParsers {

struct H264_PS;
struct HEVC_PS;

/// What an access unit means to one who starts decoding there: a set of the RANDOM_ACCESS_ bits.
using RandomAccessFlags = uint32_t;

constexpr RandomAccessFlags RANDOM_ACCESS_INTRA = 1;
constexpr RandomAccessFlags RANDOM_ACCESS_POINT = 2;
constexpr RandomAccessFlags RANDOM_ACCESS_IDR = 4;
constexpr RandomAccessFlags RANDOM_ACCESS_LEADING = 8;
constexpr RandomAccessFlags RANDOM_ACCESS_SKIPPED = 16; ///< needs pictures from before the random-access point

/// A buffer and the NAL units in it, which stay valid while the parser lives. Make parsers with
/// std::make_shared only.
///
/// A configuration parser holds a stream's codec private data, and so knows how its packets are framed.
/// A packet parser holds one access unit.
class H26xParser
{
public:
    /// The size of the length prefixes in bytes; empty for Annex B.
    using Framing = std::optional<size_t>;

    virtual ~H26xParser() = default;

    /// A new parser of the same kind, role and framing over the filtered units.
    virtual std::shared_ptr<H26xParser> FilterNalus(const NaluFilter& filter) const = 0;

    /// A packet parser with this parser's framing. It shares the packet's bytes.
    virtual std::shared_ptr<H26xParser> CreatePacketParser(const boost::intrusive_ptr<IBlob>& packet) const = 0;

    virtual RandomAccessFlags GetRandomAccessFlags() const = 0;

    /// Whether there is a parameter set of any kind.
    virtual bool HasParameterSets() const = 0;

    /// For configuration parsers. False, and no change, when the data doesn't begin with a start code.
    bool ParseCodecConfigAsAnnexB(const boost::intrusive_ptr<IBlob>& blob);

    /// For packet parsers. A failure changes nothing.
    void ParsePacketData(const boost::intrusive_ptr<IBlob>& blob, const Framing& lengthSize);

    bool IsCodecConfiguration() const { return m_isCodecConfiguration; }
    bool IsConfigurationRecord() const { return m_isCodecConfiguration && !IsAnnexB(); }
    bool IsAnnexB() const { return !m_naluLengthSize; }
    const Framing& GetFraming() const { return m_naluLengthSize; }

    /// Throws std::bad_optional_access for Annex B.
    size_t GetNaluLengthSize() const { return m_naluLengthSize.value(); } // NOLINT(bugprone-unchecked-optional-access)

    /// Null until something is parsed.
    const boost::intrusive_ptr<IBlob>& GetBlob() const { return m_blob; }

    /// In the order of the bytes. None is empty.
    const std::vector<Nalu>& GetNalus() const { return m_nalus; }

protected:
    explicit H26xParser(bool isCodecConfiguration) : m_isCodecConfiguration(isCodecConfiguration) {}

    void RequireConfigurationRole() const;
    void Hold(const boost::intrusive_ptr<IBlob>& blob, const Framing& lengthSize, std::vector<Nalu>&& nalus);

private:
    bool m_isCodecConfiguration;
    Framing m_naluLengthSize;
    boost::intrusive_ptr<IBlob> m_blob;
    std::vector<Nalu> m_nalus;
};

class H264Parser final : public H26xParser, public std::enable_shared_from_this<H264Parser>
{
public:
    explicit H264Parser(bool isCodecConfiguration) : H26xParser(isCodecConfiguration) {}

    /// A configuration parser over an avcC record, or over parameter sets behind start codes.
    static std::shared_ptr<H264Parser> CreateFromCodecConfiguration(const boost::intrusive_ptr<IBlob>& blob);

    /// A configuration parser over a new avcC record of the parameter sets in the data.
    static std::shared_ptr<H264Parser> CreateFromAnnexBNalus(std::span<const uint8_t> data);
    static std::shared_ptr<H264Parser> CreateFromMP4Nalus(std::span<const uint8_t> data, uint8_t lengthSize);

    void ParseCodecConfiguration(const boost::intrusive_ptr<IBlob>& blob);

    std::shared_ptr<H26xParser> FilterNalus(const NaluFilter& filter) const override;
    std::shared_ptr<H26xParser> CreatePacketParser(const boost::intrusive_ptr<IBlob>& packet) const override;
    RandomAccessFlags GetRandomAccessFlags() const override;
    bool HasParameterSets() const override;

    /// Whether there are both an SPS and a PPS.
    bool HasAllParameterSets() const;

    /// Decodes the parameter sets, in whatever order they stand, into a new store.
    std::shared_ptr<H264_PS> GetParameterSets() const;

    std::vector<Nalu> GetNalusOfType(int type) const;

    /// Raises when there is none.
    Nalu GetFirstNALU(int type) const;

    /// A configuration parser over an avcC record of the parameter sets: this one, if it is that already.
    std::shared_ptr<H264Parser> ConvertToAVCC();

    /// A parser of the same role with the units behind start codes: this one, if it is that already.
    std::shared_ptr<H26xParser> ConvertToAnnexB();
};

class HEVCParser final : public H26xParser, public std::enable_shared_from_this<HEVCParser>
{
public:
    explicit HEVCParser(bool isCodecConfiguration) : H26xParser(isCodecConfiguration) {}

    /// A configuration parser over an hvcC record, or over parameter sets behind start codes.
    static std::shared_ptr<HEVCParser> CreateFromCodecConfiguration(const boost::intrusive_ptr<IBlob>& blob);

    /// A configuration parser over a new hvcC record of the parameter sets and SEI in the data.
    static std::shared_ptr<HEVCParser> CreateFromAnnexBNalus(std::span<const uint8_t> data);
    static std::shared_ptr<HEVCParser> CreateFromMP4Nalus(std::span<const uint8_t> data, uint8_t lengthSize);

    /// A record of another version than 1 is replaced by a new one. Discard the parser after a failure.
    void ParseCodecConfiguration(const boost::intrusive_ptr<IBlob>& blob);
    void ParseHVCC(const boost::intrusive_ptr<IBlob>& blob);

    std::shared_ptr<H26xParser> FilterNalus(const NaluFilter& filter) const override;
    std::shared_ptr<H26xParser> CreatePacketParser(const boost::intrusive_ptr<IBlob>& packet) const override;
    RandomAccessFlags GetRandomAccessFlags() const override;
    bool HasParameterSets() const override;

    /// Whether there are a VPS, an SPS and a PPS.
    bool HasAllParameterSets() const;

    /// Decodes the parameter sets, in whatever order they stand, into a new store.
    std::shared_ptr<HEVC_PS> GetParameterSets() const;

    std::vector<Nalu> GetNalusOfType(int type) const;

    /// Raises when there is none.
    Nalu GetFirstNALU(int type) const;

    /// A configuration parser over an hvcC record of the parameter sets: this one, if it is that already.
    std::shared_ptr<HEVCParser> ConvertToHVCC();

    /// A parser of the same role with the units behind start codes: this one, if it is that already.
    std::shared_ptr<H26xParser> ConvertToAnnexB();
};

} // namespace Ostrel::Proc::CodecParsers
