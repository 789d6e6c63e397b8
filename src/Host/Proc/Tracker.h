#pragma once

#include "Host/Core/RefCount.h"

#include <map>
#include <string>

namespace Ostrel::Proc {

/// Receives usage reports, on the thread that makes them.
class ICoreTracker : public IRefCountable
{
public:
    static inline const std::string CORE_EVENT_FILE_OPEN = "file_open";
    static inline const std::string CORE_EXCEPTION_FILE_OPEN = "file_open_error";

    static inline const std::string CORE_FILENAME = "filename";
    static inline const std::string CORE_FORMAT_OPENED = "format_opened";
    static inline const std::string CORE_STREAMS_FOUND = "streams_found";

    /// The attached listener; without one, a tracker that writes to the verbose log.
    static boost::intrusive_ptr<ICoreTracker> GetTracker();

    /// Sends the whole process's reports to the listener; null detaches it.
    static void AttachListener(boost::intrusive_ptr<ICoreTracker> listener);

    virtual void TrackEvent(const std::string& event, const std::map<std::string, std::string>& properties) = 0;
    virtual void TrackException(const std::string& event, const std::string& message, const std::string& detail) = 0;
};

} // namespace Ostrel::Proc
