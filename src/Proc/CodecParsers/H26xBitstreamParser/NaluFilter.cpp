/*
 * Runs a filter over a list of units and collects what it keeps, either the original view or a
 * view of what the filter wrote.
 */
#include "Proc/CodecParsers/H26xBitstreamParser/NaluFilter.h"

namespace Ostrel::Proc::CodecParsers {

FilteredNalus ApplyNaluFilter(const std::vector<Nalu>& nalus, const NaluFilter& filter)
{
    FilteredNalus result;
    if (!filter)
    {
        result.nalus = nalus;
        return result;
    }

    const auto addBuilder = [&] { result.builders.push_back(std::make_unique<H26xBitstreamBuilder>(true)); };
    addBuilder();
    for (const Nalu nalu : nalus)
    {
        H26xBitstreamBuilder& builder = *result.builders.back();
        const bool kept = filter(nalu, &builder) == KEEP_NALU;
        const bool written = builder.BytesInBuffer() > 0;

        if (kept)
            result.nalus.push_back(written ? builder.GetBytes() : nalu);
        // A kept builder owns the bytes just listed, so the next unit needs a new one. The output
        // of a dropped unit is discarded and its builder used again.
        if (written && kept)
            addBuilder();
        else if (written)
            builder.Reset();
        result.modified |= written || !kept;
    }
    return result;
}

} // namespace Ostrel::Proc::CodecParsers
