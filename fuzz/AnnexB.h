#pragma once

#include "Fuzz.h"
#include "Proc/CodecParsers/BitsReader.h"
#include "Proc/CodecParsers/H26xBitstreamParser.h"

namespace Ostrel::Fuzz {

using namespace Proc::CodecParsers;

/// Visits the units of an Annex B stream, each as a copy of the exact size, so that a read past its end is
/// seen. It goes on after a failure, but not after many: raising is what a fuzzer spends its time on.
template <class Visitor>
void ForEachUnit(Input stream, Visitor visit)
{
    std::vector<Nalu> nalus;
    FindAnnexBNalus(stream, nalus);
    int failuresLeft = 4;
    for (const Nalu nalu : nalus)
    {
        const std::vector copy(nalu.begin(), nalu.end());
        if (!Tolerate<BitstreamException>([&] { visit(copy); }) && --failuresLeft == 0)
            return;
    }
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
