#pragma once

// Compares our reading of codec headers with FFmpeg's, field by field.
//
// A codec plugs in with a Comparer, made anew for each stream by its line in Comparers.cpp:
//
//     void Compare(UnitCheck& check) override
//     {
//         if (check.Unit().type != SEQUENCE_PARAMETER_SET)
//             return;                                       // an untouched unit is not compared
//         const auto sps = DecodeSPS(check.Unit().bytes);   // may raise
//         check.Field("profile_idc", sps.profile_idc);
//         check.Field(At("delta_scale", i), ...);
//         check.Skip({"forbidden_zero_bit", "rbsp_stop_one_bit", "rbsp_alignment_zero_bit"});
//     }
//
// Once a unit is touched, each of its traced fields must be compared, skipped or excepted. An exception
// that leaves Compare is a disagreement, unless FFmpeg refused the unit too. FFmpeg forgets a unit that it
// refused, so a comparer should not keep such a parameter set either.
//
// A test then reads:
//
//     const Report report = CompareFile(Fixture("h264/high.264"));
//     EXPECT_TRUE(report.IsClean()) << report;

#include "trace/Trace.h"

#include <initializer_list>
#include <iosfwd>
#include <map>
#include <optional>
#include <string_view>

namespace Ostrel::Test {

struct Report
{
    size_t files = 0; ///< those with a compared field
    size_t unreadableFiles = 0;
    size_t units = 0;
    size_t refusedUnits = 0; ///< by FFmpeg, and among those that a comparer took up
    size_t fields = 0;
    std::map<std::string, size_t> tallies;    ///< what the comparers counted: kinds of units, rewrites
    std::map<std::string, size_t> exceptions; ///< departures made on purpose, by name
    std::vector<std::string> disagreements;

    /// Something was compared, and all of it agreed.
    bool IsClean() const { return fields > 0 && disagreements.empty(); }
};

/// Each disagreement, then the counts.
std::ostream& operator<<(std::ostream& stream, const Report& report);

/// At("weight", 2, 0) is "weight[2][0]".
std::string At(std::string_view name, auto... subscripts)
{
    std::string text(name);
    ((text.append("[").append(std::to_string(subscripts)).append("]")), ...);
    return text;
}

/// The account of one unit. A name that was traced several times stands for its first occurrence that is
/// still open.
class UnitCheck
{
public:
    UnitCheck(const TracedUnit& unit, std::string place, Report& report);

    const TracedUnit& Unit() const { return m_unit; }

    /// FFmpeg's value of an open field, which stays open.
    std::optional<int64_t> Traced(std::string_view name) const;

    /// Compares a field if FFmpeg traced it, and tells whether it did.
    bool Field(std::string_view name, int64_t ours);

    /// Where the field was not traced, ours must be the value that the standard infers.
    void Field(std::string_view name, int64_t ours, int64_t inferred);

    /// Field for name[0], name[1] and so on, over all our values.
    void Array(std::string_view name, const auto& ours)
    {
        size_t index = 0;
        for (const auto value : ours)
            Field(At(name, index++), value);
    }

    /// Compares a value that is derived and not traced.
    void Derived(std::string_view name, int64_t ours, int64_t expected);

    /// Closes every field of these names, whatever its subscripts: syntax that our records do not keep.
    void Skip(std::initializer_list<std::string_view> names);

    /// Closes every field that is still open: syntax after the point where our decoder stops.
    void SkipRest();

    /// Counts a departure that we make on purpose, and closes the fields that it concerns: those of the
    /// given names, or else all that are still open.
    void Except(std::string_view exception, std::initializer_list<std::string_view> names = {});

    /// Counts a departure that concerns no traced field.
    void CountException(std::string_view exception) { ++m_report.exceptions[std::string(exception)]; }

    void Tally(std::string_view what);
    void Disagree(std::string_view text);

    /// Runs the comparer and settles the account.
    void Run(class Comparer& comparer);

private:
    void ReportOpenFields();

    const TracedUnit& m_unit;
    std::string m_place;
    Report& m_report;
    std::multimap<std::string_view, const TracedField*> m_open;
    bool m_touched = false;
};

class Comparer
{
public:
    virtual ~Comparer() = default;

    /// Called for every unit of one stream, in order.
    virtual void Compare(UnitCheck& check) = 0;
};

/// Null for a codec that has none.
std::unique_ptr<Comparer> CreateComparer(AVCodecID codec);

/// Adds every H.264, HEVC and AV1 stream of any file to the report.
void CompareFile(const std::string& path, Report& report);
Report CompareFile(const std::string& path);

/// The same for hand-made units of one stream, each as TracedUnit::bytes describes it. FFmpeg must
/// accept them all.
Report CompareUnits(AVCodecID codec, const std::vector<std::vector<uint8_t>>& units);

} // namespace Ostrel::Test
