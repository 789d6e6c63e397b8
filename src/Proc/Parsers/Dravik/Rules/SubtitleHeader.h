#pragma once

#include <string_view>

namespace Ostrel::Proc {

/// True when a script's header declares SubStation Alpha, a type up to "v4.00", and not its
/// successor ASS, "v4.00+". A header that declares nothing readable counts as ASS.
bool IsSSAHeader(std::string_view header);

} // namespace Ostrel::Proc
