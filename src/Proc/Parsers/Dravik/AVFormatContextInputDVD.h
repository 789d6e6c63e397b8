#pragma once

#include "Host/Core/Path.h"
#include "Host/DVD/DVDWrapperContext.h"
#include "Host/FFmpeg/SafeTypes.h"

namespace Ostrel::Proc {

/// An opened DVD and, while a title is open, FFmpeg's input over that title.
class AVFormatContextInputDVD final : public AVFormatContextContainer
{
public:
    ~AVFormatContextInputDVD() override;

    /// Opens the disc of a DVD path, and its title if it names one. Raises ParserException: with
    /// ERROR_DVD_OPEN unless the path is malformed.
    void OpenContext(const ioPath& path);

    /// Closes the current title and opens that one at its start; 0 only closes. After a failure no title is open.
    void OpenTitle(int title);

    /// Null before OpenContext.
    DVDWrapperContext* GetDVDWrapperContext() const { return m_navigation.get(); }

private:
    void CloseTitle();

    std::unique_ptr<DVDWrapperContext> m_navigation;
    CustomIOPtr m_io;
};

/// An input on which OpenContext has succeeded.
std::shared_ptr<AVFormatContextInputDVD> CreateInputDVD(const ioPath& path);

} // namespace Ostrel::Proc
