#pragma once

// What the comparers of H.264 and HEVC have in common.

#include "trace/Comparison.h"

namespace Ostrel::Test {

/// UnitCheck::Field for an element that is 0 when absent, and of which our record keeps the low bits.
template <class Stored>
void Field(UnitCheck& check, const std::string& name, Stored ours, int64_t inferred = 0)
{
    const auto traced = check.Traced(name);
    if (traced && *traced != ours && static_cast<Stored>(*traced) == ours)
    {
        check.Field(name, *traced);
        check.CountException("a value wider than its field keeps its low bits");
    }
    else
        check.Field(name, ours, inferred);
}

/// The bit after the last traced field, of which there must be one.
size_t EndOfTrace(const TracedUnit& unit);

/// Damaged and encrypted units hold bytes that ITU-T H.264 7.4.1 forbids, which readers unescape differently
/// and no writer brings back. The result is the bit of the RBSP where the first of them begins.
std::optional<size_t> FindForbiddenBytes(const TracedUnit& unit, bool isSlice);

/// Whether the unit holds an Exp-Golomb code with 31 leading zeros.
bool HasLongCode(const TracedUnit& unit);

/// Whether a field of this name, whatever its subscripts, is at the limit or above it.
bool Reaches(const TracedUnit& unit, std::string_view name, int64_t limit);

/// Drops the bytes of a copy of the unit that follow its last traced field, and tells whether there were any.
bool CutAfterTrace(std::vector<uint8_t>& bytes, const TracedUnit& unit);

/// Tallies "`what` written again", or disagrees.
void CompareWritten(UnitCheck& check, std::string_view what, std::span<const uint8_t> written,
                    std::span<const uint8_t> expected);

} // namespace Ostrel::Test
