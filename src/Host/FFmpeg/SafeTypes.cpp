#include "Host/FFmpeg/SafeTypes.h"

#include "Host/Core/Files.h"
#include "Host/FFmpeg/FormatUtils.h"
#include "Host/Proc/Errors.h"

#include <fmt/format.h>

namespace Ostrel::Proc {
namespace {

constexpr int IO_BUFFER_BYTES = 4096;
constexpr size_t IO_CONTEXT_BYTES = 200;

/// What FFmpeg calls in place of a slot's callback. No exception may unwind through C code.
template <auto Slot, class Result, class... Arguments>
Result Trampoline(void* opaque, Arguments... arguments) noexcept
{
    auto& callbacks = *static_cast<IOCallbackContext*>(opaque);
    auto& slot = callbacks.*Slot;
    try
    {
        return slot.callback ? slot.callback(callbacks.opaque, arguments...) : 0;
    }
    catch (...)
    {
        slot.exception = std::current_exception();
        return AVERROR_EXTERNAL;
    }
}

SafeDictionary Copy(const SafeDictionary& options)
{
    SafeDictionary copy;
    if (av_dict_copy(copy.GetAddress(), options.Get(), 0) < 0)
        RaiseOutOfMemory("Can't copy options", av_dict_count(options.Get()) * sizeof(AVDictionaryEntry));
    return copy;
}

// FFmpeg gives the same error for unknown content and for a broken header; probing again tells them apart.
bool IsUnrecognised(AVIOContext* input, const std::string& name)
{
    const AVInputFormat* format = nullptr;
    return avio_seek(input, 0, SEEK_SET) == 0 &&
           av_probe_input_buffer2(input, &format, name.c_str(), nullptr, 0, 0) == AVERROR_INVALIDDATA;
}

bool IsUnrecognised(const std::string& name)
{
    AVIOContext* input = nullptr;
    const bool result = Core::IsRegularFile(name) && avio_open(&input, name.c_str(), AVIO_FLAG_READ) >= 0 &&
                        IsUnrecognised(input, name);
    avio_closep(&input);
    return result;
}

} // namespace

void CustomIODeleter::operator()(AVIOContext* context) const
{
    av_freep(static_cast<void*>(&context->buffer));
    avio_context_free(&context);
}

SafeIOContext::SafeIOContext(void* opaque, IOCallbackContext::Read read, IOCallbackContext::Write write,
                             IOCallbackContext::Seek seek)
    : m_callbacks(std::make_unique<IOCallbackContext>(IOCallbackContext{opaque, {read, {}}, {write, {}}, {seek, {}}}))
{
    if (!read == !write)
        Raise<Exception>("Can't create IO context both for writing and reading");

    auto* buffer = static_cast<uint8_t*>(av_malloc(IO_BUFFER_BYTES));
    if (!buffer)
        RaiseOutOfMemory("Can't allocate IO context buffer", IO_BUFFER_BYTES);

    const IOCallbackContext::Read safeRead = Trampoline<&IOCallbackContext::read>;
    const IOCallbackContext::Write safeWrite = Trampoline<&IOCallbackContext::write>;
    const IOCallbackContext::Seek safeSeek = Trampoline<&IOCallbackContext::seek>;
    m_context.reset(avio_alloc_context(buffer, IO_BUFFER_BYTES, write ? 1 : 0, m_callbacks.get(),
                                       read ? safeRead : nullptr, write ? safeWrite : nullptr,
                                       seek ? safeSeek : nullptr));
    if (!m_context)
    {
        av_free(buffer);
        RaiseOutOfMemory("Can't allocate IO context", IO_CONTEXT_BYTES);
    }
}

SafeIOContext& SafeIOContext::operator=(SafeIOContext&& other) noexcept
{
    m_context = std::move(other.m_context);
    m_callbacks = std::move(other.m_callbacks);
    return *this;
}

void SafeFormatContextInput::Alloc()
{
    Reset();
    m_context = avformat_alloc_context();
    if (!m_context)
        RaiseOutOfMemory("Can't allocate format context", sizeof(AVFormatContext));
}

SafeDictionary SafeFormatContextInput::OpenFile(const std::string& utf8Path, const AVInputFormat* format,
                                                const SafeDictionary& options)
{
    // Without this option the image demuxer reads "shot%d.png" as a sequence of other files.
    constexpr const char* PATTERN_OPTION = "pattern_type";

    const std::string name = ioPath(utf8Path).local_name();
    SafeDictionary rest = Copy(options);
    PutMetadata(rest.GetAddress(), PATTERN_OPTION, "none");
    const int result = avformat_open_input(&m_context, name.c_str(), format, rest.GetAddress());
    av_dict_set(rest.GetAddress(), PATTERN_OPTION, nullptr, 0);

    if (result == AVERROR_INVALIDDATA && !format && IsUnrecognised(name))
        Alloc();
    else if (result < 0)
        Raise<ParserException>(fmt::format("Can't open file ({})", GetErrorDescriptionFFMPEG(result)),
                               TagFilename(utf8Path));
    return rest;
}

SafeDictionary SafeFormatContextInput::OpenMemory(const SafeIOContext& io, const SafeDictionary& options)
{
    // avio_seek would do nothing here: a new I/O context believes that it stands at byte 0.
    AVIOContext* input = io.Get();
    const bool isNew = input->bytes_read == 0;
    if (input->seek && (isNew ? input->seek(input->opaque, 0, SEEK_SET) : avio_seek(input, 0, SEEK_SET)) < 0)
        Raise<ParserException>("Can't open source (it can't seek to its start)");

    m_context->pb = input;
    SafeDictionary rest = Copy(options);
    const int result = avformat_open_input(&m_context, "", nullptr, rest.GetAddress());
    if (result == AVERROR_INVALIDDATA && input->error == 0 && IsUnrecognised(input, ""))
        Alloc();
    else if (result < 0)
        Raise<ParserException>(fmt::format("Can't open source ({})", GetErrorDescriptionFFMPEG(result)));
    return rest;
}

void SafeFormatContextInput::Flush(bool dropPackets)
{
    if (m_context->pb)
        m_context->pb->eof_reached = 0;
    if (dropPackets)
        avformat_flush(m_context);
}

} // namespace Ostrel::Proc
