#pragma once

#include "Host/Core/Path.h"

#include <string>

namespace Ostrel::Core {

/// Character sets go by their iconv names. The queries look at the start of a regular file, and
/// answer with an empty name for anything that they can't read or can't tell.
struct CharsetEncoding
{
    static inline const std::string UTF8 = "UTF-8";
    static inline const std::string UTF16_BE = "UTF-16BE";
    static inline const std::string UTF16_LE = "UTF-16LE";

    /// The encoding that a text file's byte order mark announces. Binary data that merely begins
    /// like a UTF-16 mark has none.
    static std::string CheckForUnicode(const ioPath& path);

    /// The most likely character set of a text file.
    static std::string DetectCharsetEncoding(const ioPath& path);

    /// Writes a UTF-16 file with a byte order mark as UTF-8 to a new file that only its owner can
    /// read. Broken characters become U+FFFD. Raises IOException; a file that it made and could not
    /// fill is removed, and a destination that exists already is left as it is.
    static void Utf8FromUtf16(const ioPath& source, const ioPath& destination);

    /// Valid UTF-8 for a text of unknown character set.
    static std::string GetReadeableString(const std::string& text);
};

} // namespace Ostrel::Core
