#pragma once

#include <algorithm>
#include <memory>
#include <vector>

// The lists of a parameter-set store: records in ascending order of an id field, one for each id.

namespace Ostrel::Proc::CodecParsers {

/// Null when no record has the id.
template <class Record, class Id>
std::shared_ptr<Record> FindById(const std::vector<std::shared_ptr<Record>>& records, Id Record::* idField,
                                 std::type_identity_t<Id> id)
{
    const auto found = std::ranges::find(records, id, idField);
    return found != records.end() ? *found : nullptr;
}

template <class Record, class Id>
void InsertOrReplace(std::vector<std::shared_ptr<Record>>& records, Id Record::* idField,
                     std::shared_ptr<Record> record)
{
    const Id id = (*record).*idField;
    const auto place = std::ranges::lower_bound(records, id, {}, idField);
    if (place != records.end() && (**place).*idField == id)
        *place = std::move(record);
    else
        records.insert(place, std::move(record));
}

} // namespace Ostrel::Proc::CodecParsers
