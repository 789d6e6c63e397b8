#pragma once

// Scoped owners of FFmpeg's objects.

#include "Host/FFmpeg/FFmpeg.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

namespace Ostrel::Proc {

class SafeDictionary
{
public:
    SafeDictionary() = default;
    SafeDictionary(SafeDictionary&& other) noexcept : m_dictionary(std::exchange(other.m_dictionary, nullptr)) {}
    SafeDictionary& operator=(SafeDictionary&&) = delete;
    ~SafeDictionary() { av_dict_free(&m_dictionary); }

    const AVDictionary* Get() const { return m_dictionary; }
    AVDictionary** GetAddress() { return &m_dictionary; }

private:
    AVDictionary* m_dictionary = nullptr;
};

struct CodecContextDeleter
{
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;

/// The callbacks of a custom I/O context, each with the last exception that left it.
struct IOCallbackContext
{
    template <class Callback>
    struct Slot
    {
        Callback callback = nullptr;
        std::exception_ptr exception;
    };

    using Read = int (*)(void* opaque, uint8_t* buffer, int size);
    using Write = int (*)(void* opaque, const uint8_t* buffer, int size);
    using Seek = int64_t (*)(void* opaque, int64_t offset, int whence);

    void* opaque = nullptr;
    Slot<Read> read;
    Slot<Write> write;
    Slot<Seek> seek;
};

/// Frees a context from avio_alloc_context together with its buffer.
struct CustomIODeleter
{
    void operator()(AVIOContext* context) const;
};

using CustomIOPtr = std::unique_ptr<AVIOContext, CustomIODeleter>;

/// Custom I/O whose callbacks may throw: FFmpeg sees AVERROR_EXTERNAL, and the exception is kept.
class SafeIOContext
{
public:
    SafeIOContext() = default;

    /// Exactly one of `read` and `write` must be given. The opaque must outlive this object's use.
    SafeIOContext(void* opaque, IOCallbackContext::Read read, IOCallbackContext::Write write,
                  IOCallbackContext::Seek seek);

    SafeIOContext(SafeIOContext&&) noexcept = default;
    SafeIOContext& operator=(SafeIOContext&& other) noexcept;

    AVIOContext* Get() const { return m_context.get(); }
    const IOCallbackContext* GetCallbacks() const { return m_callbacks.get(); }

    /// Frees FFmpeg's context; the callback record stays.
    void FreeContext() { m_context.reset(); }

private:
    // In this order, so that the context goes before the record that it calls into.
    std::unique_ptr<IOCallbackContext> m_callbacks;
    CustomIOPtr m_context;
};

/// Owns an input format context.
///
/// OpenFile and OpenMemory follow Alloc, and return the options that nobody took. They raise
/// ParserException when the input can't be read or its demuxer refuses it. Content that no demuxer
/// recognises is left for the caller to judge: the context then has no `iformat`, and can't be read.
class SafeFormatContextInput
{
public:
    SafeFormatContextInput() = default;
    SafeFormatContextInput(SafeFormatContextInput&& other) noexcept : m_context(std::exchange(other.m_context, nullptr))
    {
    }
    SafeFormatContextInput& operator=(SafeFormatContextInput&&) = delete;
    ~SafeFormatContextInput() { Reset(); }

    AVFormatContext* Get() const { return m_context; }

    /// For avformat_open_input, which frees the context when it fails.
    AVFormatContext** GetAddress() { return &m_context; }

    void Alloc();

    /// Closes the input.
    void Reset() { avformat_close_input(&m_context); }

    /// The path is a file's name, never a URL or a pattern. A null format is probed for.
    SafeDictionary OpenFile(const std::string& utf8Path, const AVInputFormat* format, const SafeDictionary& options);

    /// Reads from byte 0, so the source has to seek. The I/O context must outlive the input.
    SafeDictionary OpenMemory(const SafeIOContext& io, const SafeDictionary& options);

    /// Forgets that the end of the input was met and, with `dropPackets`, the packets and parser
    /// state that FFmpeg holds back. The byte position stays.
    void Flush(bool dropPackets);

private:
    AVFormatContext* m_context = nullptr;
};

/// An opened input, shared through std::shared_ptr by those who read it.
class AVFormatContextContainer
{
public:
    AVFormatContextContainer() = default;
    explicit AVFormatContextContainer(SafeFormatContextInput&& input) : m_input(std::move(input)) {}
    virtual ~AVFormatContextContainer() = default;

    SafeFormatContextInput& GetFormatContextInput() { return m_input; }

    /// Null while nothing is open.
    AVFormatContext* Get() const { return m_input.Get(); }

private:
    SafeFormatContextInput m_input;
};

} // namespace Ostrel::Proc
