#pragma once

#include <boost/assert/source_location.hpp>
#include <boost/exception/exception.hpp>
#include <boost/exception/get_error_info.hpp>
#include <boost/exception/info.hpp>
#include <boost/throw_exception.hpp>

#include <concepts>
#include <cstdint>
#include <exception>
#include <source_location>
#include <string>
#include <string_view>

namespace Ostrel {

/// The root of all exceptions. The facts travel as tags, not in what().
class Exception : public virtual std::exception, public virtual boost::exception
{};

using TagDescription = boost::error_info<struct DescriptionTag, std::string>;
using TagCallStack = boost::error_info<struct CallStackTag, std::string>;
using TagFilename = boost::error_info<struct FilenameTag, std::string>; ///< UTF-8

namespace Core {

class CoreException : public Exception
{};

/// A file or stream of the platform failed.
class IOException : public CoreException
{};

/// An allocation failed. The message is what(); there is no TagDescription.
class MemoryException : public CoreException
{
public:
    MemoryException(std::string_view message, uint64_t size) : m_message(message), m_size(size) {}

    const char* what() const noexcept override { return m_message.c_str(); }
    uint64_t GetRequestedSize() const { return m_size; }

private:
    std::string m_message;
    uint64_t m_size;
};

} // namespace Core

/// The calling thread's stack, one frame a line. Cheap enough to be taken for every packet.
std::string GetCallStack();

/// The TagDescription of an exception, or its what() when it has none.
std::string GetDescription(const std::exception& exception);

/// An error text and the place where it was written. It converts from a string at the call site, so
/// a helper that takes a Message raises on behalf of its caller. It borrows the text: use it as a
/// parameter only.
struct Message
{
    template <std::convertible_to<std::string_view> Text>
    constexpr Message(const Text& message, const char* function = __builtin_FUNCTION(),
                      std::source_location where = std::source_location::current())
        : text(message), location(where.file_name(), where.line(), function, where.column())
    {
    }

    std::string_view text;
    boost::source_location location;
};

template <class E>
E& AttachCallStack(E& exception)
{
    exception << TagCallStack(GetCallStack());
    return exception;
}

template <class E, class... Tags>
[[noreturn, gnu::cold]] void RaiseWithoutCallStack(const Message& message, const Tags&... tags)
{
    E exception;
    ((exception << TagDescription(std::string(message.text))) << ... << tags);
    boost::throw_exception(exception, message.location);
}

/// Throws an E that carries the message, the tags, the call stack and the caller's location.
template <class E, class... Tags>
[[noreturn, gnu::cold]] void Raise(const Message& message, const Tags&... tags)
{
    E exception;
    ((exception << TagDescription(std::string(message.text))) << ... << tags);
    boost::throw_exception(AttachCallStack(exception), message.location);
}

/// Throws a Core::MemoryException for a failed allocation of `size` bytes.
[[noreturn]] void RaiseOutOfMemory(const Message& message, uint64_t size);

} // namespace Ostrel
