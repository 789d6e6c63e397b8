/*
 * Lets FFmpeg read the titles of a DVD, one at a time, as an MPEG program stream. OpenContext
 * splits the path, opens the disc and passes the title on to OpenTitle, which can be called again
 * to move to another title of the same disc. The format context reads through m_io, and m_io calls
 * back into m_navigation by raw pointer, so they have to be taken down in that order.
 */
#include "Proc/Parsers/Dravik/AVFormatContextInputDVD.h"

#include "Host/FFmpeg/FormatUtils.h"
#include "Host/Proc/Errors.h"
#include "Proc/Parsers/Dravik/DVDPath.h"

#include <algorithm>

namespace Ostrel::Proc {
namespace {

constexpr int READ_BUFFER_SIZE = 40960; // 20 sectors
// Serves only as the size named in the error message.
constexpr uint64_t IO_CONTEXT_SIZE = 200;

CustomIOPtr CreateTitleIO(DVDWrapperContext& navigation)
{
    auto* buffer = static_cast<uint8_t*>(av_malloc(READ_BUFFER_SIZE));
    if (!buffer)
        RaiseOutOfMemory("Unable to allocate memory for read buffer", READ_BUFFER_SIZE);

    CustomIOPtr io(avio_alloc_context(buffer, READ_BUFFER_SIZE, 0, &navigation, DVDProtocol::DVDRead, nullptr,
                                      DVDProtocol::DVDSeek));
    if (!io)
    {
        // The buffer passes to the I/O context only on success, so it is released here before
        // raising.
        av_free(buffer);
        RaiseOutOfMemory("Unable to allocate memory for IOContext struct", IO_CONTEXT_SIZE);
    }
    return io;
}

} // namespace

// The format context belongs to the base, which would outlive what it reads through.
AVFormatContextInputDVD::~AVFormatContextInputDVD()
{
    CloseTitle();
}

void AVFormatContextInputDVD::CloseTitle()
{
    // The format context goes first, because its pb still points to m_io.
    GetFormatContextInput().Reset();
    m_io.reset();
}

void AVFormatContextInputDVD::OpenContext(const ioPath& path)
{
    const auto parts = ParseDVDPath(path.utf8string());
    if (!parts)
        Raise<ParserException>("Incorrect format of path", TagFilename(path.utf8string()));

    // The old I/O holds a pointer to the navigation object that the next line destroys.
    CloseTitle();
    m_navigation = std::make_unique<DVDWrapperContext>();
    if (!m_navigation->OpenDVD(parts->folder, parts->root))
        Raise<ParserException>("Can't open DVD", TagTranscodingErrorCode(ERROR_DVD_OPEN),
                               TagFilename(path.utf8string()));
    OpenTitle(parts->title);
}

void AVFormatContextInputDVD::OpenTitle(int title)
{
    CloseTitle();
    if (title == 0)
        return;

    std::string url = m_navigation->GetURL();
    if (m_navigation->GetCurrentTitle() != title && !m_navigation->PlayTitle(title))
        Raise<ParserException>("Can't open title", TagTranscodingErrorCode(ERROR_DVD_OPEN), TagFilename(url),
                               TagStreamIndex(title));

    // A title that was playing already stands where its last reader left it.
    DVDProtocol::DVDSeek(m_navigation.get(), 0, SEEK_SET);

    m_io = CreateTitleIO(*m_navigation);
    SafeFormatContextInput& input = GetFormatContextInput();
    input.Alloc();
    // Setting pb beforehand makes FFmpeg read through it and not open the URL itself.
    input.Get()->pb = m_io.get();

    std::ranges::replace(url, '\\', '/');
    // Naming the format spares FFmpeg the probing.
    const int result = avformat_open_input(input.GetAddress(), url.c_str(), av_find_input_format("mpeg"), nullptr);
    if (result < 0)
    {
        // FFmpeg frees the format context on failure but not a caller's I/O context, which is
        // dropped here.
        CloseTitle();
        Raise<ParserException>("Can't open dvd: path is absent or you haven't access rights (" +
                                   GetErrorDescriptionFFMPEG(result) + ")",
                               TagTranscodingErrorCode(ERROR_DVD_OPEN), TagFilename(url), TagStreamIndex(title));
    }
}

std::shared_ptr<AVFormatContextInputDVD> CreateInputDVD(const ioPath& path)
{
    auto input = std::make_shared<AVFormatContextInputDVD>();
    input->OpenContext(path);
    return input;
}

} // namespace Ostrel::Proc
