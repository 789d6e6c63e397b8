/*
 * Picks the picture that is shown at a position and deinterlaces it with the help of its
 * neighbours. Seek only notes the position; Update does the work: it moves the decoder, reads
 * forward while keeping three pictures in a row, and stores the result for GetCurrentFrame. A
 * filter graph is built for each deinterlaced picture and thrown away after it, so no filter state
 * passes from one Update to the next.
 */
#include "Host/Decoding/Deinterlacer.h"

#include "Host/FFmpeg/FormatUtils.h"
#include "Host/Proc/Errors.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <fmt/format.h>

#include <algorithm>

namespace Ostrel::Proc {

namespace {

using FramePtr = boost::intrusive_ptr<Frame>;

// Pull goes through here too, so a sink that has no picture ready raises as any other error does.
void Check(int result)
{
    if (result < 0)
        Raise<ProcException>("Can't deinterlace (" + GetErrorDescriptionFFMPEG(result) + ")");
}

// FFmpeg's bwdif, for pictures of one size and pixel format. Each picture in gives one out.
class Filter
{
public:
    explicit Filter(const AVFrame& model) : m_graph(avfilter_graph_alloc())
    {
        if (!m_graph)
            RaiseOutOfMemory("Can't allocate a filter graph", sizeof(AVFilterGraph));
        m_graph->nb_threads = 1;

        // A damaged stream can decode to colours that FFmpeg has no name for; the filter takes them as unknown.
        m_source = Add("buffer",
                       fmt::format("video_size={}x{}:pix_fmt={}:colorspace={}:range={}:time_base=1/{}", model.width,
                                   model.height, model.format,
                                   fmt::underlying(EnumOr(model.colorspace, AVCOL_SPC_NB, AVCOL_SPC_UNSPECIFIED)),
                                   fmt::underlying(EnumOr(model.color_range, AVCOL_RANGE_NB, AVCOL_RANGE_UNSPECIFIED)),
                                   AV_TIME_BASE));
        // In this mode there is one picture out per picture in, not one per field. Deinterlace
        // counts on that when it pulls.
        AVFilterContext* deinterlacer = Add("bwdif", "mode=send_frame");
        m_sink = Add("buffersink", "");
        Check(avfilter_link(m_source, 0, deinterlacer, 0));
        Check(avfilter_link(deinterlacer, 0, m_sink, 0));
        // Settles the formats along the links, so it has to follow the last link and precede the
        // first Push.
        Check(avfilter_graph_config(m_graph.get(), nullptr));
    }

    /// Null ends the input.
    void Push(const Frame* frame) { Check(av_buffersrc_write_frame(m_source, frame ? frame->GetAVFrame() : nullptr)); }

    // Call it only after the input has been pushed and ended, and at most once per pushed picture;
    // otherwise it raises.
    FramePtr Pull()
    {
        auto frame = Frame::Create();
        Check(av_buffersink_get_frame(m_sink, frame->GetAVFrame()));
        return frame;
    }

private:
    struct GraphDeleter
    {
        void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
    };

    // The filter's type name serves as its instance name too. The graph owns the result.
    AVFilterContext* Add(const char* name, const std::string& options)
    {
        AVFilterContext* filter = nullptr;
        Check(avfilter_graph_create_filter(&filter, avfilter_get_by_name(name), name,
                                           options.empty() ? nullptr : options.c_str(), nullptr, m_graph.get()));
        return filter;
    }

    std::unique_ptr<AVFilterGraph, GraphDeleter> m_graph;
    // Both filters belong to m_graph and are freed with it.
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
};

// The neighbours tell the filter what moves. One that is missing, or of another shape, is done without.
FramePtr Deinterlace(const FramePtr& previous, const Frame& current, const FramePtr& next)
{
    const AVFrame& model = *current.GetAVFrame();
    // The graph's source is set up for the current picture's size and pixel format, so a neighbour
    // that differs, as after a change within the stream, can't go through it. A null neighbour
    // doesn't fit either.
    const auto fits = [&model](const FramePtr& frame) {
        const AVFrame* other = frame ? frame->GetAVFrame() : nullptr;
        return other && other->width == model.width && other->height == model.height && other->format == model.format;
    };

    Filter filter(model);
    if (fits(previous))
        filter.Push(previous.get());
    filter.Push(&current);
    if (fits(next))
        filter.Push(next.get());
    // The filter holds a picture back until it sees the one after it. Ending the input releases
    // the last one, which is the current picture itself when there is no fitting next.
    filter.Push(nullptr);

    // Results come in the order of the input. With previous, current and next pushed, the first
    // result is that of previous and is dropped, the second is returned, and the third is left to
    // the graph.
    if (fits(previous))
        filter.Pull();
    FramePtr result = filter.Pull();
    result->GetAVFrame()->pts = model.pts; // the filter counts in fields
    result->GetAVFrame()->duration = model.duration;
    return result;
}

class Deinterlacer final : public RefCounted<FrameSource>
{
public:
    Deinterlacer(boost::intrusive_ptr<IDecoder> decoder, const SettingsDeinterlace& settings)
        : m_decoder(std::move(decoder)), m_settings(settings)
    {
    }

    int64_t GetDuration() override { return m_decoder->GetDuration(); }

    void Seek(int64_t position, int64_t& reached) override
    {
        // Not held to the duration, unlike `reached`: with a duration of 60 s, a seek to 70 s
        // reports 60 s, while Update reads on to the last picture there is.
        m_position = std::max<int64_t>(position, 0);
        reached = std::min(m_position, GetDuration());
    }

    void Update() override
    {
        m_decoder->Seek(m_position);
        FramePtr previous;
        FramePtr current = m_decoder->ReadFrame();
        if (!current)
            Raise<ProcException>("Can't decode a picture");

        FramePtr next = m_decoder->ReadFrame();
        // Stops with `current` as the last picture at or before the position. With pictures at 0,
        // 40, 80 and 120 ms and a position of 100 ms, previous is 40, current 80 and next 120. If
        // the first picture is already the right one, previous stays null; at the end of the
        // stream next is null.
        while (next && next->GetTime() <= m_position)
        {
            previous = std::exchange(current, next);
            next = m_decoder->ReadFrame();
        }

        // Only the current picture's own flag decides, so a stream that mixes both kinds is
        // treated picture by picture.
        const bool isInterlaced = (current->GetAVFrame()->flags & AV_FRAME_FLAG_INTERLACED) != 0;
        m_frame = isInterlaced || !m_settings.m_onlyInterlaced ? Deinterlace(previous, *current, next) : current;
    }

    FramePtr GetCurrentFrame() override { return m_frame; }

private:
    boost::intrusive_ptr<IDecoder> m_decoder;
    SettingsDeinterlace m_settings;
    int64_t m_position = 0;
    // Replaced only once Update has succeeded; when it raises, the earlier picture stays.
    FramePtr m_frame;
};

class FFmpegProcessingFactory final : public RefCounted<ProcessingFactory>
{
public:
    boost::intrusive_ptr<FrameSource> CreateDeinterlacer(const boost::intrusive_ptr<IDecoder>& decoder,
                                                         const SettingsDeinterlace& settings,
                                                         const std::string& implName) override
    {
        // Both names lead to the same class; the name is checked and then plays no further part.
        if (implName != ImplNames::DEFAULT && implName != ImplNames::FFMPEG)
            Raise<ProcException>("No such deinterlacer: " + implName);
        return new Deinterlacer(decoder, settings);
    }
};

} // namespace

boost::intrusive_ptr<ProcessingFactory> ProcessingFactory::Create()
{
    return new FFmpegProcessingFactory;
}

} // namespace Ostrel::Proc
