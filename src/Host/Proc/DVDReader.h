#pragma once

#include "Host/Conf/FormatCodec.h"
#include "Host/Conf/FormatFile.h"
#include "Host/Core/Path.h"
#include "Host/Decoding/Frame.h"
#include "Host/Proc/Errors.h"

#include <boost/exception_ptr.hpp>

#include <functional>
#include <string>
#include <vector>

namespace Ostrel::Proc {

class DVDReaderException : public ProcException
{};

/// What is known of one title. A record with an error has only `title`, `path` and `last` besides.
struct TitleInfo
{
    TitleInfo() = default;
    explicit TitleInfo(const boost::exception_ptr& failure)
        : error(failure) {} // NOLINT(bugprone-throw-keyword-missing)

    uint32_t title = 0;
    ioPath path;
    int64_t duration = 0;
    boost::intrusive_ptr<Conf::IFormatFile> format;
    std::vector<boost::intrusive_ptr<Conf::IFormatCodec>> streams;

    /// The preview; null for a title without video.
    boost::intrusive_ptr<Frame> frame;

    boost::exception_ptr error;

    /// No record follows.
    bool last = true;
};

/// An opened disc. Titles count from 1, and times are microseconds. One thread at a time may use a reader.
class IDVDReader : public IRefCountable
{
public:
    /// A title's path reads "dvd://path_to_dvd:title=1".
    static inline const std::string DVD_PATH_PREFIX = "dvd://";
    static inline const std::string DVD_TITLE_PREFIX = ":title=";

    using TitleCallback = std::function<void(const TitleInfo&)>;

    /// The disc has scrambled sectors. They are delivered as they are.
    virtual bool IsEncrypted() = 0;

    /// The sum over all titles.
    virtual int64_t GetDiskDuration() = 0;
    virtual int GetTitleCount() = 0;

    /// AV_NOPTS_VALUE for a title that doesn't exist or whose IFO file can't be read.
    virtual int64_t GetTitleDuration(uint32_t title) = 0;
    virtual int GetChapterCount(uint32_t title) = 0;

    /// The path that opens the title in a parser.
    virtual ioPath GetTitlePath(uint32_t title) = 0;

    /// Hands the callback one record for each title, in order; a title that fails gets one with an error.
    /// So does a title whose record the callback throws on; when it throws on an error record, that ends the call.
    /// The preview shows `percent` of the duration, but no later than `maxPosition` unless that is AV_NOPTS_VALUE.
    /// Returns true. Raises DVDReaderException for an empty callback.
    virtual bool ExtractTitleInfo(const std::vector<uint32_t>& titles, int percent, int64_t maxPosition,
                                  TitleCallback callback) = 0;
};

} // namespace Ostrel::Proc
