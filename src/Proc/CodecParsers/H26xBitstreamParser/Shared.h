#pragma once

// What the H.264 and the HEVC side do alike. For this folder only.

#include "Proc/CodecParsers/CheckedReads.h"
#include "Proc/CodecParsers/H26xBitstreamParser/Framing.h"
#include "Proc/CodecParsers/H26xBitstreamParser/Parsers.h"

#include <algorithm>
#include <iterator>

namespace Ostrel::Proc::CodecParsers {

constexpr RandomAccessFlags IRAP_FLAGS = RANDOM_ACCESS_INTRA | RANDOM_ACCESS_POINT;
constexpr RandomAccessFlags IDR_FLAGS = IRAP_FLAGS | RANDOM_ACCESS_IDR;

template <class GetType>
std::vector<Nalu> SelectNalus(const std::vector<Nalu>& nalus, int type, GetType getType)
{
    std::vector<Nalu> selected;
    std::ranges::copy_if(nalus, std::back_inserter(selected), [&](Nalu nalu) { return getType(nalu) == type; });
    return selected;
}

/// A new store of the parser's units, taken type by type.
template <class Store, class Parser>
std::shared_ptr<Store> DecodeNalusOfTypes(const Parser& parser, std::span<const int> types)
{
    auto store = std::make_shared<Store>();
    for (const int type : types)
    {
        for (const Nalu nalu : parser.GetNalusOfType(type))
            store->AddNALU(nalu);
    }
    return store;
}

/// A unit of a configuration record, behind its 16-bit length.
inline Nalu ReadRecordNalu(BitsReader& reader, const Message& ifEmpty)
{
    const size_t length = ReadBits(reader, 16, AtLeast(1), ifEmpty);
    return {reader.GetBytes(length), length};
}

inline void AppendRecordNalus(H26xBitstreamBuilder& builder, const std::vector<Nalu>& nalus, const Message& ifTooLong)
{
    for (const Nalu nalu : nalus)
    {
        builder.AppendU64(Checked(nalu.size(), AtMost(UINT16_MAX), ifTooLong), 16);
        builder.FlushPendingBits();
        builder.AppendNALU(nalu);
    }
}

/// The reserved bits of a configuration record are ones.
inline void AppendReserved(H26xBitstreamBuilder& builder, size_t count)
{
    builder.AppendU64(UINT64_MAX, count);
}

template <class Parser>
std::shared_ptr<Parser> MakeConfigurationParser(const boost::intrusive_ptr<IBlob>& blob)
{
    auto parser = std::make_shared<Parser>(true);
    parser->ParseCodecConfiguration(blob);
    return parser;
}

template <class Parser>
std::shared_ptr<H26xParser> MakePacketParser(const boost::intrusive_ptr<IBlob>& blob,
                                             const H26xParser::Framing& framing)
{
    auto parser = std::make_shared<Parser>(false);
    parser->ParsePacketData(blob, framing);
    return parser;
}

/// A parser of the model's kind and role over a new copy of the units.
template <class Parser, class RecordWriter>
std::shared_ptr<H26xParser> Reframe(const Parser& model, const std::vector<Nalu>& nalus,
                                    const H26xParser::Framing& framing, RecordWriter writeRecord)
{
    if (model.IsCodecConfiguration())
        return MakeConfigurationParser<Parser>(framing ? writeRecord(nalus, *framing) : NalusToAnnexB(nalus));
    return MakePacketParser<Parser>(framing ? NalusToMP4(nalus, *framing) : NalusToAnnexB(nalus), framing);
}

} // namespace Ostrel::Proc::CodecParsers
