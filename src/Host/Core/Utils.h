/*
 * Converts durations to whole milliseconds, cutting toward zero: 1,999,999 ns gives 1.
 */
#pragma once

#include <chrono>
#include <cstdint>

namespace Ostrel::Core::Utils {

/// Whole milliseconds.
inline int64_t ToMS(std::chrono::nanoseconds duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

} // namespace Ostrel::Core::Utils
