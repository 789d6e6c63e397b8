#include "trace/H26x.h"

#include "Proc/CodecParsers/Nalu.h"

#include <algorithm>

namespace Ostrel::Test {

size_t EndOfTrace(const TracedUnit& unit)
{
    return unit.fields.back().position + unit.fields.back().size;
}

std::optional<size_t> FindForbiddenBytes(const TracedUnit& unit, bool isSlice)
{
    const auto bytes = unit.bytes;
    size_t escapes = 0;
    for (size_t i = 0; i + 2 < bytes.size(); ++i)
    {
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] > 3)
            continue;
        const bool isLast = i + 3 == bytes.size();
        if (bytes[i + 2] != 3 || (isLast ? !isSlice : bytes[i + 3] > 3))
            return (i - escapes) * 8;
        ++escapes;
    }
    return std::nullopt;
}

bool HasLongCode(const TracedUnit& unit)
{
    return std::ranges::any_of(unit.fields, [](const TracedField& field) { return field.size >= 63; });
}

bool Reaches(const TracedUnit& unit, std::string_view name, int64_t limit)
{
    return std::ranges::any_of(unit.fields, [&](const TracedField& field) {
        return field.name.substr(0, field.name.find('[')) == name && field.value >= limit;
    });
}

bool CutAfterTrace(std::vector<uint8_t>& bytes, const TracedUnit& unit)
{
    const size_t size = bytes.size();
    bytes.resize(std::min(size, EndOfTrace(unit) / 4)); // no escaping doubles a unit
    while (Proc::CodecParsers::NALUToRBSP(bytes).size() * 8 > EndOfTrace(unit))
        bytes.pop_back();
    return bytes.size() < size;
}

void CompareWritten(UnitCheck& check, std::string_view what, std::span<const uint8_t> written,
                    std::span<const uint8_t> expected)
{
    const auto [ours, theirs] = std::ranges::mismatch(written, expected);
    if (ours == written.end() && theirs == expected.end())
        check.Tally(std::string(what) + " written again");
    else
        check.Disagree("written again, it differs from byte " + std::to_string(ours - written.begin()));
}

} // namespace Ostrel::Test
