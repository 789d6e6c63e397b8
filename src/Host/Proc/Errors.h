#pragma once

#include "Host/Core/Exception.h"

namespace Ostrel::Proc {

class ProcException : public Exception
{};

class ParserException : public ProcException
{};

enum TranscodingErrors
{
    ERROR_IO = 36,
    ERROR_DVD_OPEN = 37,
    ERROR_DRM_PROTECTED = 38,
    ERROR_UNSUPPORTED_FORMAT = 39,
    ERROR_NO_STREAM_INFO = 40,
    ERROR_NO_DURATION = 41,
};

using TagTranscodingErrorCode = boost::error_info<struct TranscodingErrorCodeTag, TranscodingErrors>;

/// The name of the container format.
using TagParserID = boost::error_info<struct ParserIDTag, std::string>;

/// A stream's index, a number of streams or a DVD title, as the message implies.
using TagStreamIndex = boost::error_info<struct StreamIndexTag, unsigned int>;

} // namespace Ostrel::Proc
