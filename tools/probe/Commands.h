#pragma once

// Each command prints to standard output, and raises when it fails.

#include "Options.h"

namespace Ostrel::Probe {

void Describe(const Options& options);
void ListPackets(const Options& options);
void DescribeDVD(const Options& options);

} // namespace Ostrel::Probe
