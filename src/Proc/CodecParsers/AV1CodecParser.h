#pragma once

// AV1 OBUs, the sequence header and the av1C record. Every failure is a BitstreamException.

#include "Host/Proc/DataPacket.h"
#include "Proc/CodecParsers/AV1CodecParser/ConfigurationRecord.h"
#include "Proc/CodecParsers/AV1CodecParser/OBU.h"
#include "Proc/CodecParsers/AV1CodecParser/SequenceHeader.h"

#include <memory>
#include <optional>
#include <vector>

namespace Ostrel::Proc::CodecParsers {

/// One buffer of AV1 data, codec private data or a temporal unit, as a list of OBUs. The spans that it
/// hands out point into its blob. It is not changed once a factory has returned it.
class AV1Parser : public std::enable_shared_from_this<AV1Parser>
{
public:
    /// From an av1C record or from bare OBUs.
    static std::shared_ptr<AV1Parser> CreateFromCodecConfiguration(const boost::intrusive_ptr<IBlob>& blob);

    /// From bare OBUs. An FFmpeg packet is copied; a blob or a data packet is shared.
    static std::shared_ptr<AV1Parser> CreateFromPacket(const AVPacket* packet);
    static std::shared_ptr<AV1Parser> CreateFromBlob(const boost::intrusive_ptr<IBlob>& blob);
    static std::shared_ptr<AV1Parser> CreateFromDataPacket(const boost::intrusive_ptr<IDataPacket>& packet);

    /// What the factories do. Empty data and an OBU that is cut short raise, and change nothing.
    void ParseCodecConfiguration(const boost::intrusive_ptr<IBlob>& blob);
    void ParseBlob(const boost::intrusive_ptr<IBlob>& blob);

    /// Replaces the OBUs by those from the reader's position to the end of its data, which they borrow.
    void FindObus(BitsReader& reader);

    const boost::intrusive_ptr<IBlob>& GetBlob() const { return m_blob; }
    const std::vector<OBUSpan>& GetObus() const { return m_obus; }
    std::vector<OBUSpan> GetObusOfType(uint8_t type) const;

    /// Raises when there is none.
    OBUSpan GetFirstOBU(uint8_t type) const;

    bool HasSequenceHeader() const;

    /// Decodes every sequence header and gives the last; all zeros when there is none.
    std::shared_ptr<AV1SequenceHeader> GetSequenceHeader() const;

    /// True when the data was an av1C record.
    bool HasCodecConfiguration() const { return m_codecConfiguration.has_value(); }
    const std::optional<AV1CodecConfigurationRecord>& GetCodecConfiguration() const { return m_codecConfiguration; }

    /// A parser whose blob is an av1C record: this one if it has one, else a new one (see ObusToAV1C).
    std::shared_ptr<AV1Parser> ConvertToAV1C();

private:
    std::optional<AV1CodecConfigurationRecord> m_codecConfiguration;
    boost::intrusive_ptr<IBlob> m_blob;
    std::vector<OBUSpan> m_obus;
};

} // namespace Ostrel::Proc::CodecParsers
