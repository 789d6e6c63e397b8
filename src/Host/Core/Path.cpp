/*
 * Answers questions about a path from its text, leaving extension parsing and the size query to
 * Boost.Filesystem.
 */
#include "Host/Core/Path.h"

#include "Host/Core/Exception.h"

#include <boost/filesystem/operations.hpp>

namespace Ostrel {

ioPath ioPath::extension() const
{
    return boost::filesystem::path(m_text).extension().string();
}

std::string ioPath::local_name() const
{
    // Relative names get the prefix even when they start with "..": "../a" becomes "./../a".
    return m_text.starts_with('/') || m_text.starts_with("./") ? m_text : "./" + m_text;
}

int64_t ioPath::file_size() const
{
    boost::system::error_code error;
    const auto size = boost::filesystem::file_size(m_text, error);
    if (error)
        Raise<Core::IOException>("Can't get file size: " + error.message(), TagFilename(m_text));
    return static_cast<int64_t>(size);
}

} // namespace Ostrel
