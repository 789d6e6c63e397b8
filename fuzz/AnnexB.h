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

/// Writes the record as a NAL unit. The writer may refuse, but what it writes has to be read back by
/// `decode`, into a record that gives the same bytes again.
template <class Record, class Decoder>
void Rewrite(Record& record, Decoder decode)
{
    H26xBitstreamBuilder first(true);
    record.Append(first);
    Expect(FindStartCode(first.GetBytes()) == first.BytesInBuffer());

    H26xBitstreamBuilder second(true);
    Expect(Tolerate<BitstreamException>([&] {
        decode(first.GetBytes());
        record.Append(second);
    }));
    Expect(std::ranges::equal(first.GetBytes(), second.GetBytes()));
}

} // namespace Ostrel::Fuzz
