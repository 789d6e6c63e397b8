#pragma once

#include "Host/FFmpeg/FormatUtils.h"
#include "Host/Proc/DVDReader.h"
#include "Host/Proc/Parser.h"

#include <map>
#include <vector>

namespace Ostrel::Proc {

class DecoderFactory;
class ProcessingFactory;

using FormatDetector = void (*)(const MovieProbe& probe, ProbeResult& result);
using ParserFactory = boost::intrusive_ptr<IParser> (*)(const boost::intrusive_ptr<IMediaSource>& source,
                                                        const SettingsParser& settings);
using DVDReaderFactory =
    boost::intrusive_ptr<IDVDReader> (*)(const ioPath& path, const boost::intrusive_ptr<DecoderFactory>& decoderFactory,
                                         const boost::intrusive_ptr<ProcessingFactory>& processingFactory);

/// What the host hands to a plug-in's `extern "C" void Registrator(IParserRegistry*)`.
class IParserRegistry
{
public:
    virtual ~IParserRegistry() = default;

    virtual void RegisterFormatDetector(FormatDetector detector) = 0;
    virtual void RegisterParserCreator(const boost::intrusive_ptr<IParserCreator>& creator) = 0;
    virtual void RegisterParserFactory(const std::string& implName, ParserFactory factory) = 0;
    virtual void RegisterDVDReaderFactory(DVDReaderFactory factory) = 0;
};

/// Loads plug-ins and keeps what they register. A getter raises ProcException when nothing fits.
class ParserRegistry final : public IParserRegistry
{
public:
    /// Loads the library and calls its Registrator. The library stays for the life of the process,
    /// because its packets, descriptions and exceptions may outlive the registry.
    void LoadPlugin(const ioPath& library);

    FormatDetector GetFormatDetector() const;
    ParserFactory GetParserFactory(const std::string& implName) const;
    DVDReaderFactory GetDVDReaderFactory() const;

    /// By the format's whole name, or one of the names in a list such as "matroska,webm".
    boost::intrusive_ptr<IParserCreator> GetParserCreator(const std::string& formatName) const;

    void RegisterFormatDetector(FormatDetector detector) override { m_detector = detector; }
    void RegisterParserCreator(const boost::intrusive_ptr<IParserCreator>& creator) override
    {
        m_creators.push_back(creator);
    }
    void RegisterParserFactory(const std::string& implName, ParserFactory factory) override
    {
        m_factories[implName] = factory;
    }
    void RegisterDVDReaderFactory(DVDReaderFactory factory) override { m_dvdReaderFactory = factory; }

private:
    FormatDetector m_detector = nullptr;
    std::vector<boost::intrusive_ptr<IParserCreator>> m_creators;
    std::map<std::string, ParserFactory> m_factories;
    DVDReaderFactory m_dvdReaderFactory = nullptr;
};

} // namespace Ostrel::Proc
