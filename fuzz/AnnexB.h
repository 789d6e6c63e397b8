#pragma once

#include "Fuzz.h"
#include "Proc/CodecParsers/BitsReader.h"
#include "Proc/CodecParsers/H26xBitstreamParser.h"

namespace Ostrel::Fuzz {

using namespace Proc::CodecParsers;

/// Visits each unit of an Annex B stream, whatever became of the one before. The visitor gets a copy of
/// the exact size, so that a read past the unit's end is seen.
template <class Visitor>
void ForEachUnit(Input stream, Visitor visit)
{
    std::vector<Nalu> nalus;
    FindAnnexBNalus(stream, nalus);
    for (const Nalu nalu : nalus)
        Tolerate<BitstreamException>([&] { visit(std::vector(nalu.begin(), nalu.end())); });
}

/// Writes the record as a NAL unit, and hands that to the visitor.
template <class Record, class Visitor>
void Rewrite(const Record& record, Visitor visit)
{
    H26xBitstreamBuilder builder(true);
    record.Append(builder);
    Expect(FindStartCode(builder.GetBytes()) == builder.BytesInBuffer());
    visit(builder.GetBytes());
}

} // namespace Ostrel::Fuzz
