/*
 * Loads plug-in libraries, lets each one register its functions and creators through the
 * registry's own interface, and looks them up later. A plug-in has to be loaded before the getters
 * can find what it offers.
 */
#include "Host/Proc/Registry.h"

#include "Host/Proc/Errors.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <algorithm>

namespace Ostrel::Proc {

void ParserRegistry::LoadPlugin(const ioPath& library)
{
    // RTLD_NOW makes an unresolved symbol fail here and not in a later call; RTLD_LOCAL keeps one
    // plug-in's symbols from satisfying another's.
    void* handle = dlopen(library.utf8string().c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = handle ? dlsym(handle, "Registrator") : nullptr;
    // Covers both failures, as dlerror() describes whichever of dlopen and dlsym failed last.
    if (!entry)
        Raise<ProcException>(fmt::format("Can't load plug-in ({})", dlerror()), TagFilename(library.utf8string()));
    reinterpret_cast<void (*)(IParserRegistry*)>(entry)(this);
}

FormatDetector ParserRegistry::GetFormatDetector() const
{
    if (!m_detector)
        Raise<ProcException>("No format detector is registered");
    return m_detector;
}

ParserFactory ParserRegistry::GetParserFactory(const std::string& implName) const
{
    const auto factory = m_factories.find(implName);
    if (factory == m_factories.end())
        Raise<ProcException>("No parser factory is registered for " + implName);
    return factory->second;
}

DVDReaderFactory ParserRegistry::GetDVDReaderFactory() const
{
    if (!m_dvdReaderFactory)
        Raise<ProcException>("No DVD reader is registered");
    return m_dvdReaderFactory;
}

boost::intrusive_ptr<IParserCreator> ParserRegistry::GetParserCreator(const std::string& formatName) const
{
    const auto creator = std::ranges::find_if(m_creators, [&](const auto& candidate) {
        // The added commas make only whole names match: ",matroska,webm," contains ",webm," but
        // not ",web,". The earliest registered match that is available wins.
        return candidate->IsAvailable() &&
               (',' + candidate->GetName() + ',').find(',' + formatName + ',') != std::string::npos;
    });
    if (creator == m_creators.end())
        Raise<ProcException>("No parser creator is registered for " + formatName);
    return *creator;
}

} // namespace Ostrel::Proc
