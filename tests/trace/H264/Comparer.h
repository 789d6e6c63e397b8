#pragma once

#include "trace/Comparison.h"

namespace Ostrel::Test {

/// Compares every SPS, PPS, slice header and SEI unit with its trace, and writes every SPS and slice again.
std::unique_ptr<Comparer> CreateH264Comparer();

} // namespace Ostrel::Test
