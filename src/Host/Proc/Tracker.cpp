/*
 * Keeps one listener for the whole process behind a mutex and falls back to a new log-writing
 * tracker when none is attached.
 */
#include "Host/Proc/Tracker.h"

#include <fmt/ranges.h>
#include <glog/logging.h>

#include <mutex>

namespace Ostrel::Proc {
namespace {

class LogTracker final : public RefCounted<ICoreTracker>
{
public:
    void TrackEvent(const std::string& event, const std::map<std::string, std::string>& properties) override
    {
        VLOG(1) << fmt::format("{}: {}", event, properties);
    }

    void TrackException(const std::string& event, const std::string& message, const std::string& detail) override
    {
        VLOG(1) << fmt::format("{}: {} ({})", event, message, detail);
    }
};

std::mutex listenerMutex;
boost::intrusive_ptr<ICoreTracker> attachedListener;

} // namespace

boost::intrusive_ptr<ICoreTracker> ICoreTracker::GetTracker()
{
    const std::lock_guard lock(listenerMutex);
    // The caller gets its own reference, so a listener that is detached meanwhile stays alive
    // until the report is done.
    return attachedListener ? attachedListener : new LogTracker;
}

void ICoreTracker::AttachListener(boost::intrusive_ptr<ICoreTracker> listener)
{
    const std::lock_guard lock(listenerMutex);
    // The former listener moves into the parameter, which outlives the lock, so its destructor
    // doesn't run under the mutex.
    attachedListener.swap(listener);
}

} // namespace Ostrel::Proc
