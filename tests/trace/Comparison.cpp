/*
 * Keeps the books between FFmpeg's trace and our decoders. Each unit starts with all its traced
 * fields open; the codec's comparer closes them by comparing, skipping or excepting, and what is
 * left at the end becomes a disagreement. The results of all units gather in one report owned by
 * the caller. Files and hand-made units take the same path, with one comparer per stream, fed in
 * order.
 */
#include "trace/Comparison.h"

#include "Host/Core/Exception.h"

#include <fmt/format.h>

#include <algorithm>
#include <ostream>
#include <ranges>

namespace Ostrel::Test {

std::ostream& operator<<(std::ostream& stream, const Report& report)
{
    for (const std::string& disagreement : report.disagreements)
        stream << disagreement << '\n';
    for (const auto& [what, count] : report.tallies)
        stream << fmt::format("{:8}  {}\n", count, what);
    for (const auto& [name, count] : report.exceptions)
        stream << fmt::format("{:8}  exception: {}\n", count, name);
    return stream << fmt::format("Compared {} fields of {} units in {} files: {} disagreements "
                                 "(FFmpeg refused {} units and could not open {} files)\n",
                                 report.fields, report.units, report.files, report.disagreements.size(),
                                 report.refusedUnits, report.unreadableFiles);
}

UnitCheck::UnitCheck(const TracedUnit& unit, std::string place, Report& report)
    : m_unit(unit), m_place(std::move(place)), m_report(report)
{
    // The map points into unit.fields, so the unit must outlive this object and keep its fields
    // unchanged.
    for (const TracedField& field : unit.fields)
        m_open.emplace(field.name, &field);
}

std::optional<int64_t> UnitCheck::Traced(std::string_view name) const
{
    // Equal keys stay in insertion order and lower_bound finds the first of them, whereas find()
    // may return any.
    const auto field = m_open.lower_bound(name);
    if (field == m_open.end() || field->first != name)
        return std::nullopt;
    return field->second->value;
}

bool UnitCheck::Field(std::string_view name, int64_t ours)
{
    m_touched = true;
    const auto traced = Traced(name);
    if (!traced)
        return false;
    // Only one entry goes, so the next call with this name meets the next occurrence.
    m_open.erase(m_open.lower_bound(name));
    Derived(name, ours, *traced);
    return true;
}

void UnitCheck::Field(std::string_view name, int64_t ours, int64_t inferred)
{
    // In a refused unit, a missing field may just not have been reached.
    if (!Field(name, ours) && !m_unit.IsRefused())
        Derived(name, ours, inferred);
}

void UnitCheck::Derived(std::string_view name, int64_t ours, int64_t expected)
{
    m_touched = true;
    ++m_report.fields;
    if (ours != expected)
        Disagree(fmt::format("{} is {}, and should be {}", name, ours, expected));
}

void UnitCheck::Skip(std::initializer_list<std::string_view> names)
{
    // The name is cut at its first bracket, so "delta_scale" also closes "delta_scale[3]"; a name
    // without one is compared whole. Skipping does not mark the unit as touched.
    std::erase_if(m_open, [&](const auto& field) {
        return std::ranges::count(names, field.first.substr(0, field.first.find('['))) > 0;
    });
}

void UnitCheck::SkipRest()
{
    m_open.clear();
}

void UnitCheck::Except(std::string_view exception, std::initializer_list<std::string_view> names)
{
    // Marks the unit as compared even if no field was, so that it is counted among the units.
    m_touched = true;
    ++m_report.exceptions[std::string(exception)];
    if (names.size() == 0)
        SkipRest();
    else
        Skip(names);
}

void UnitCheck::Tally(std::string_view what)
{
    ++m_report.tallies[std::string(what)];
}

void UnitCheck::Disagree(std::string_view text)
{
    m_report.disagreements.push_back(fmt::format("{}, unit type {}: {}", m_place, m_unit.type, text));
}

void UnitCheck::Run(Comparer& comparer)
{
    try
    {
        comparer.Compare(*this);
    }
    catch (const std::exception& exception)
    {
        // The decoder may throw before the first comparison, and an untouched unit would drop out
        // of the report without a word.
        m_touched = true;
        // The refusal explains the fields that were not reached, so they are not reported a second
        // time as open.
        SkipRest();
        if (!m_unit.IsRefused())
            Disagree("only we refuse it: " + GetDescription(exception));
    }

    if (!m_touched)
        return;
    ++m_report.units;
    // FFmpeg stopped partway through a refused unit, so its open fields are not held against the
    // comparer.
    if (m_unit.IsRefused())
        ++m_report.refusedUnits;
    else
        ReportOpenFields();
}

void UnitCheck::ReportOpenFields()
{
    if (m_open.empty())
        return;
    // The map is sorted by name, so its first entry says little. The smallest pointer is the field
    // that comes first in the unit's list, where the comparer probably lost its way.
    const TracedField& first = *std::ranges::min(m_open | std::views::values);
    Disagree(
        fmt::format("{} traced fields are not accounted for, from {} = {}", m_open.size(), first.name, first.value));
}

void CompareFile(const std::string& path, Report& report)
{
    const size_t fieldsBefore = report.fields;
    const bool opened = TraceFile(path, [&](AVCodecID codec, int streamIndex) -> UnitVisitor {
        // Made once per stream and shared with the visitor, so that parameter sets kept by the
        // comparer last from unit to unit.
        const std::shared_ptr<Comparer> comparer = CreateComparer(codec);
        if (!comparer)
            return {};
        return [&, comparer, streamIndex](const TracedUnit& unit, const std::string& place) {
            UnitCheck(unit, fmt::format("{}, stream {}, {}", path, streamIndex, place), report).Run(*comparer);
        };
    });
    report.unreadableFiles += !opened;
    // Adds 1 only if this file brought a compared field.
    report.files += report.fields > fieldsBefore;
}

Report CompareFile(const std::string& path)
{
    Report report;
    CompareFile(path, report);
    return report;
}

Report CompareUnits(AVCodecID codec, const std::vector<std::vector<uint8_t>>& units)
{
    Report report;
    Tracer tracer(codec);
    const auto comparer = CreateComparer(codec);
    // Without a comparer the loop does not run, and the report is not clean because it holds no
    // fields.
    for (size_t i = 0; comparer && i < units.size(); ++i)
    {
        const TracedUnit unit = tracer.Trace(units[i]);
        UnitCheck check(unit, fmt::format("unit {}", i), report);
        // Run accepts a refusal by FFmpeg, so it has to be reported separately here.
        if (unit.IsRefused())
            check.Disagree("FFmpeg refuses it: " + unit.refusal);
        check.Run(*comparer);
    }
    return report;
}

} // namespace Ostrel::Test
