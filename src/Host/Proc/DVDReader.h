#pragma once

#include "Host/Core/RefCount.h"

#include <string>

namespace Ostrel::Proc {

class IDVDReader : public IRefCountable
{
public:
    /// A title's path reads "dvd://path_to_dvd:title=1".
    static inline const std::string DVD_PATH_PREFIX = "dvd://";
    static inline const std::string DVD_TITLE_PREFIX = ":title=";
};

} // namespace Ostrel::Proc
