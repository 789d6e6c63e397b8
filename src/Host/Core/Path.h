#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace Ostrel {

/// The name of a file or folder, in UTF-8.
class ioPath
{
public:
    ioPath() = default;
    ioPath(std::string utf8) : m_text(std::move(utf8)) {}
    ioPath(const char* utf8) : m_text(utf8) {}

    const std::string& utf8string() const { return m_text; }
    bool empty() const { return m_text.empty(); }

    /// The last component from its last dot on, or empty.
    ioPath extension() const;

    /// The same file, spelt so that no library can take it for a URL: "a:b.mp4" becomes "./a:b.mp4".
    std::string local_name() const;

    /// Raises Core::IOException when the file has no size to tell.
    int64_t file_size() const;

    bool operator==(const ioPath&) const = default;

private:
    std::string m_text;
};

/// Joins the two texts, without a separator.
inline ioPath operator+(const ioPath& left, const ioPath& right)
{
    return left.utf8string() + right.utf8string();
}

} // namespace Ostrel
