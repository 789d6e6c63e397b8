#pragma once

// The plug-in as a host sees it: loaded with dlopen and reached through its Registrator.

#include "Host/Proc/Registry.h"
#include "Host/Proc/Tracker.h"

namespace Ostrel::Test {

using ParserPtr = boost::intrusive_ptr<Proc::IParser>;
using DataPacketPtr = boost::intrusive_ptr<Proc::IDataPacket>;

/// The files of this build.
std::string PluginPath();
std::string ProbePath();

/// What the plug-in has registered. The first call loads it, and silences its log and FFmpeg's.
const Proc::ParserRegistry& Plugin();

enum class Access
{
    Path,
    Callbacks,
};

constexpr Access BOTH_WAYS[] = {Access::Path, Access::Callbacks};

std::ostream& operator<<(std::ostream& stream, Access access);

boost::intrusive_ptr<Proc::IMediaSource> CreateSource(const std::string& path, Access access);

/// Opens the input through the plug-in's parser factory.
ParserPtr Open(const boost::intrusive_ptr<Proc::IMediaSource>& source, const Proc::SettingsParser& settings = {});
ParserPtr Open(const std::string& path, Access access = Access::Path, const Proc::SettingsParser& settings = {});

/// The packets from the parser's position to the end: all of them, or those of one stream.
std::vector<DataPacketPtr> ReadToEnd(Proc::IParser& parser, std::optional<uint32_t> stream = std::nullopt);

/// Listens to the usage tracker for as long as it lives.
class TrackerLog
{
public:
    TrackerLog();
    TrackerLog(const TrackerLog&) = delete;
    TrackerLog& operator=(const TrackerLog&) = delete;
    ~TrackerLog();

    /// The reports since the last call, as "event|message|detail" or "event|key=value|...".
    std::vector<std::string> Take() { return std::exchange(m_reports, {}); }

private:
    std::vector<std::string> m_reports;
};

} // namespace Ostrel::Test
