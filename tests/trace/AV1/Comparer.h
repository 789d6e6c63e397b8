#pragma once

#include "trace/Comparison.h"

namespace Ostrel::Test {

/// Compares sequence header OBUs.
std::unique_ptr<Comparer> CreateAV1Comparer();

} // namespace Ostrel::Test
