/*
 * Loads the plug-in once and opens media through the parser factory that it registers. Plugin()
 * keeps the registry in a static that both forms of Open share; the one for paths makes a source
 * and passes it to the other. TrackerLog attaches a Listener, which writes the tracker's reports
 * straight into the log's own vector.
 */
#include "support/Plugin.h"

#include <glog/logging.h>

#include <ostream>

namespace Ostrel::Test {
namespace {

class Listener final : public RefCounted<Proc::ICoreTracker>
{
public:
    explicit Listener(std::vector<std::string>& reports) : m_reports(reports) {}

    void TrackEvent(const std::string& event, const std::map<std::string, std::string>& properties) override
    {
        m_reports.push_back(event);
        // The map is sorted, so the text doesn't depend on the order of insertion: b=2 and a=1
        // give "event|a=1|b=2".
        for (const auto& [key, value] : properties)
            m_reports.back() += '|' + key + '=' + value;
    }

    void TrackException(const std::string& event, const std::string& message, const std::string& detail) override
    {
        m_reports.push_back(event + '|' + message + '|' + detail);
    }

private:
    // Refers to the vector of a TrackerLog, which has to outlive the listening.
    std::vector<std::string>& m_reports;
};

} // namespace

std::string PluginPath()
{
    return BUILD_FOLDER "/lib/libdravik.so";
}

std::string ProbePath()
{
    return BUILD_FOLDER "/bin/dravik-probe";
}

const Proc::ParserRegistry& Plugin()
{
    // If loading raises, the static stays unset and the next call tries again.
    static const Proc::ParserRegistry registry = [] {
        // Silenced ahead of LoadPlugin, so that messages written during loading are held back too.
        FLAGS_minloglevel = google::GLOG_FATAL;
        av_log_set_level(AV_LOG_QUIET);
        Proc::ParserRegistry loaded;
        loaded.LoadPlugin(PluginPath());
        return loaded;
    }();
    return registry;
}

std::ostream& operator<<(std::ostream& stream, Access access)
{
    return stream << (access == Access::Path ? "by path" : "through callbacks");
}

boost::intrusive_ptr<Proc::IMediaSource> CreateSource(const std::string& path, Access access)
{
    return access == Access::Path ? Proc::CreatePathSource(path) : Proc::CreateFileReadingSource(path);
}

ParserPtr Open(const boost::intrusive_ptr<Proc::IMediaSource>& source, const Proc::SettingsParser& settings)
{
    return Plugin().GetParserFactory(Proc::ImplNames::FFMPEG)(source, settings);
}

ParserPtr Open(const std::string& path, Access access, const Proc::SettingsParser& settings)
{
    return Open(CreateSource(path, access), settings);
}

std::vector<DataPacketPtr> ReadToEnd(Proc::IParser& parser, std::optional<uint32_t> stream)
{
    std::vector<DataPacketPtr> packets;
    // Packets of other streams are read and dropped, so the parser ends up at its end even when
    // one stream is asked for.
    while (DataPacketPtr packet = parser.GetNextPacket())
    {
        if (!stream || packet->GetStreamIndex() == *stream)
            packets.push_back(std::move(packet));
    }
    return packets;
}

TrackerLog::TrackerLog()
{
    Proc::ICoreTracker::AttachListener(new Listener(m_reports));
}

TrackerLog::~TrackerLog()
{
    // This runs before m_reports is destroyed, while the Listener's reference is still valid.
    Proc::ICoreTracker::AttachListener(nullptr);
}

} // namespace Ostrel::Test
