/*
 * Answers questions about a DVD and describes chosen titles, each with its streams and, where
 * there is a main video stream, one preview frame. ExtractTitleInfo works through the titles in
 * order and hands each result, or the error in its place, to the callback. One input serves all
 * titles: DescribeTitle moves it to the next title and builds a parser over it, so no parser may
 * outlive its own round. For the preview, a temporary chain of demuxer queue, stream reader,
 * decoder and deinterlacer is built on that parser.
 */
#include "Proc/Parsers/Dravik/DVDReader.h"

#include "Host/Core/Utils.h"
#include "Proc/Parsers/Dravik/AVFormatContextInputDVD.h"
#include "Proc/Parsers/Dravik/ParserDVD.h"

#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

#include <chrono>

namespace Ostrel::Proc {
namespace {

/// Adds the time for which it lives to a total.
class WorkTimer
{
public:
    explicit WorkTimer(std::chrono::nanoseconds& total) : m_total(total) {}
    WorkTimer(const WorkTimer&) = delete;
    WorkTimer& operator=(const WorkTimer&) = delete;
    // Runs on an exception too, so the total includes failed attempts. The total must outlive the
    // timer.
    ~WorkTimer() { m_total += std::chrono::steady_clock::now() - m_start; }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::chrono::nanoseconds& m_total;
};

/// Where the preview is taken.
struct PreviewPosition
{
    int percent;
    int64_t maxPosition; // AV_NOPTS_VALUE for no limit

    int64_t Within(int64_t duration) const
    {
        // Multiplying before dividing keeps the fraction: 10 percent of 6,000 is 60,000 / 100 =
        // 600, and a maxPosition of 500 lowers that to 500. A product too large for 64 bits is
        // replaced by the highest value and not left to wrap around.
        int64_t product = 0;
        if (__builtin_mul_overflow(percent, duration, &product))
            product = percent > 0 ? INT64_MAX : 0;
        return maxPosition == AV_NOPTS_VALUE ? product / 100 : std::min(product / 100, maxPosition);
    }
};

class DVDReader final : public RefCounted<IDVDReader>
{
public:
    DVDReader(const ioPath& path, boost::intrusive_ptr<DecoderFactory> decoderFactory,
              boost::intrusive_ptr<ProcessingFactory> processingFactory)
        : m_inputDVD(CreateInputDVD(ioPath(DVD_PATH_PREFIX) + path)), m_dvdPath(path),
          m_decoderFactory(std::move(decoderFactory)), m_processingFactory(std::move(processingFactory))
    {
    }

    ~DVDReader() override
    {
        VLOG(30) << "Working time: " << Core::Utils::ToMS(m_workTime) << " ms for objects: " << m_objectCount;
    }

    bool IsEncrypted() override { return Navigation().IsEncrypted(); }
    int64_t GetDiskDuration() override { return Navigation().GetDiskDuration(); }
    int GetTitleCount() override { return Navigation().GetTitleCount(); }
    int64_t GetTitleDuration(uint32_t title) override { return Navigation().GetTitleDuration(title); }
    int GetChapterCount(uint32_t title) override { return Navigation().GetChapterCount(title); }

    ioPath GetTitlePath(uint32_t title) override
    {
        // Builds the form that ParseDVDPath takes apart again.
        return ioPath(DVD_PATH_PREFIX) + m_dvdPath + ioPath(DVD_TITLE_PREFIX) + ioPath(std::to_string(title));
    }

    bool ExtractTitleInfo(const std::vector<uint32_t>& titles, int percent, int64_t maxPosition,
                          TitleCallback callback) override;

private:
    // Dereferencing relies on CreateInputDVD, which returns only after OpenContext has created the
    // navigation object.
    DVDWrapperContext& Navigation() { return *m_inputDVD->GetDVDWrapperContext(); }

    TitleInfo DescribeTitle(uint32_t title, PreviewPosition preview);
    boost::intrusive_ptr<Frame> ExtractFrame(const boost::intrusive_ptr<IParser>& parser, int stream,
                                             PreviewPosition preview);

    std::shared_ptr<AVFormatContextInputDVD> m_inputDVD;
    ioPath m_dvdPath;
    boost::intrusive_ptr<DecoderFactory> m_decoderFactory;
    boost::intrusive_ptr<ProcessingFactory> m_processingFactory;
    std::chrono::nanoseconds m_workTime{0};
    uint64_t m_objectCount = 0;
};

bool DVDReader::ExtractTitleInfo(const std::vector<uint32_t>& titles, int percent, int64_t maxPosition,
                                 TitleCallback callback)
{
    if (!m_inputDVD)
        Raise<DVDReaderException>("DVD is not opened");
    if (!callback)
        Raise<DVDReaderException>("Callback is required opened");

    // An empty list makes no call at all, so a caller can't count on seeing `last` then.
    for (size_t i = 0; i < titles.size(); ++i)
    {
        // Success and failure both go through this, so a failed title also carries its number, its
        // path and the `last` mark.
        const auto deliver = [&](TitleInfo info) {
            info.title = titles[i];
            info.path = GetTitlePath(titles[i]);
            info.last = i + 1 == titles.size();
            callback(info);
        };

        try
        {
            deliver(DescribeTitle(titles[i], {percent, maxPosition}));
        }
        catch (...)
        {
            // An error in one title is logged and delivered, and the loop goes on with the next.
            LOG(ERROR) << boost::current_exception_diagnostic_information(true);
            deliver(TitleInfo(boost::current_exception()));
        }
    }
    // The result says nothing about single titles. Their errors are found in the TitleInfo.
    return true;
}

// The parser ends here, before the next title takes its input away.
TitleInfo DVDReader::DescribeTitle(uint32_t title, PreviewPosition preview)
{
    // Zero has to be refused here, because OpenTitle takes it as a request to close and would
    // leave the parser without an input.
    if (title == 0 || title > static_cast<uint32_t>(GetTitleCount()))
        Raise<DVDReaderException>("Invalid title number");

    m_inputDVD->OpenTitle(static_cast<int>(title));
    const auto parser = ParserDVD::CreateFromContext(m_inputDVD);

    TitleInfo info;
    info.duration = parser->GetDuration();
    info.format = parser->GetFormatFile();

    // Stays at -1 when no video stream is flagged as main. If several are, the last one wins.
    int mainStream = -1;
    for (uint32_t stream = 0, count = parser->GetStreamCount(); stream < count; ++stream)
    {
        // An entry is added even for an empty codec, so that an index into info.streams is also
        // the stream's index in the parser.
        const auto& codec = info.streams.emplace_back(parser->GetFormatCodec(stream));
        if (codec && parser->GetStreamMediaType(stream) == MediaType::Video && codec->ExistsMainStreamFlag() &&
            codec->GetMainStreamFlag())
            mainStream = static_cast<int>(stream);
    }

    if (mainStream >= 0)
        info.frame = ExtractFrame(parser, mainStream, preview);
    return info;
}

boost::intrusive_ptr<Frame> DVDReader::ExtractFrame(const boost::intrusive_ptr<IParser>& parser, int stream,
                                                    PreviewPosition preview)
{
    const auto reader = StreamReader::Create(DemuxerQueue::Create(parser));
    const auto decoder = m_decoderFactory->CreateDecoder(reader->GetStream(stream), "");
    const auto source = m_processingFactory->CreateDeinterlacer(decoder, SettingsDeinterlace(), ImplNames::DEFAULT);

    // Started after the chain is built, so the total covers seeking and decoding but not the
    // setup.
    const WorkTimer timer(m_workTime);
    int64_t reached = 0;
    source->Seek(preview.Within(source->GetDuration()), reached);
    source->Update();
    auto frame = source->GetCurrentFrame();
    // Not reached when a step above raises, so failed previews add time but no object.
    ++m_objectCount;
    return frame;
}

} // namespace

boost::intrusive_ptr<IDVDReader> CreateDVDReader(const ioPath& path,
                                                 const boost::intrusive_ptr<DecoderFactory>& decoderFactory,
                                                 const boost::intrusive_ptr<ProcessingFactory>& processingFactory)
{
    return new DVDReader(path, decoderFactory, processingFactory);
}

} // namespace Ostrel::Proc
