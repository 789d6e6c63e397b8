#pragma once

// Records as text for people.

#include "Records.h"

#include <vector>

namespace Ostrel::Probe {

using Table = std::vector<std::vector<std::string>>;

/// A value of a record on one line, without control characters that a file could aim at the terminal.
std::string Plain(const Json& value);

/// "1:02:03.040" for a time in microseconds.
std::string Clock(const Json& time);

/// Prints the rows indented, with their columns aligned.
void PrintTable(const Table& rows);

/// A heading and a row for each stream record.
Table StreamTable(const Json& streams);

} // namespace Ostrel::Probe
