#pragma once

#include "trace/Comparison.h"

namespace Ostrel::Test {

/// Compares every VPS, SPS, PPS and slice segment header with its trace, and writes every SPS again.
std::unique_ptr<Comparer> CreateHEVCComparer();

} // namespace Ostrel::Test
