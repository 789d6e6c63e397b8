#pragma once

#include "Proc/CodecParsers/H26xBitstreamBuilder.h"
#include "Proc/CodecParsers/Nalu.h"

#include <functional>
#include <memory>

namespace Ostrel::Proc::CodecParsers {

constexpr int KEEP_NALU = 1;
constexpr int DROP_NALU = 0;

/// Called once for each unit, in order. Any result but KEEP_NALU drops the unit. To replace a unit, write
/// the new one into the builder, which is empty and escapes, leave no bits pending, and keep it.
/// An empty function is no filter.
using NaluFilter = std::function<int(Nalu nalu, H26xBitstreamBuilder* builder)>;

/// The units that a filter let through. They are valid while this object and the input's bytes live.
struct FilteredNalus
{
    std::vector<Nalu> nalus;
    std::vector<std::unique_ptr<H26xBitstreamBuilder>> builders; ///< one for each replaced unit, and a spare
    bool modified = false;

    const std::vector<Nalu>& GetNalus() const { return nalus; }

    /// Whether a unit was replaced or dropped.
    bool IsModified() const { return modified; }
};

FilteredNalus ApplyNaluFilter(const std::vector<Nalu>& nalus, const NaluFilter& filter);

} // namespace Ostrel::Proc::CodecParsers
