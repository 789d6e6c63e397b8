#pragma once

#include "Host/Proc/Registry.h"
#include "Options.h"

namespace Ostrel::Probe {

/// What lib/libdravik.so, next to the folder of this program, registers.
Proc::ParserRegistry LoadPlugin();

/// A parser for the input, opened in the way that the options ask for.
boost::intrusive_ptr<Proc::IParser> OpenInput(const Options& options);

} // namespace Ostrel::Probe
