/*
 * Turns the calling thread's stack into text and gets descriptions back out of exceptions.
 * AttachCallStack stores the text of GetCallStack as a tag, and RaiseOutOfMemory throws with it.
 */
#include "Host/Core/Exception.h"

#include <boost/stacktrace.hpp>
#include <fmt/format.h>

#include <unordered_map>

namespace Ostrel {
namespace {

constexpr size_t MAX_CALL_STACK_FRAMES = 32;

// Finding a symbol is the costly part, and a damaged stream raises from the same place over and over.
const std::string& DescribeFrame(const boost::stacktrace::frame& frame)
{
    // One cache per thread, keyed by code address, so no lock is needed; entries stay until the
    // thread ends.
    thread_local std::unordered_map<const void*, std::string> known;
    const auto [entry, isNew] = known.try_emplace(frame.address());
    if (isNew)
        entry->second = boost::stacktrace::to_string(frame);
    return entry->second;
}

} // namespace

std::string GetCallStack()
{
    std::string text;
    int depth = 0;
    for (const auto& frame : boost::stacktrace::stacktrace(1, MAX_CALL_STACK_FRAMES))
        fmt::format_to(std::back_inserter(text), "#{} {}\n", depth++, DescribeFrame(frame));
    return text;
}

std::string GetDescription(const std::exception& exception)
{
    const std::string* description = boost::get_error_info<TagDescription>(exception);
    return description ? *description : exception.what();
}

void RaiseOutOfMemory(const Message& message, uint64_t size)
{
    // No TagDescription is attached, so GetDescription falls back to what(), which holds the
    // message.
    Core::MemoryException exception(message.text, size);
    boost::throw_exception(AttachCallStack(exception), message.location);
}

} // namespace Ostrel
