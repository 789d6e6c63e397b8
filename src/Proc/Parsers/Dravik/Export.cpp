/*
 * Connects the FFmpeg-based parsers to the host's registry. The general factory looks at the path
 * and chooses between Dravik and ParserDVD, while each ParserCreator goes straight to Dravik with
 * the input format it was registered for.
 */
#include "Host/Proc/Registry.h"
#include "Proc/Parsers/Dravik/DVDReader.h"
#include "Proc/Parsers/Dravik/ParserDVD.h"

using namespace Ostrel;
using namespace Ostrel::Proc;

/// Opens inputs as one given format, whatever they look like.
class ParserCreator final : public RefCounted<IParserCreator>
{
public:
    ParserCreator(const std::string& name, const AVInputFormat* inputFormat)
        : RefCounted(name, ImplNames::FFMPEG), m_inputFormat(inputFormat)
    {
    }

    bool IsAvailable() const override { return true; }

    boost::intrusive_ptr<IParser> CreateParser(const boost::intrusive_ptr<IMediaSource>& source,
                                               const SettingsParser& settings) override
    {
        // The path is not examined here, so a DVD path given to this creator also goes to Dravik.
        return Dravik::Create(source, settings, m_inputFormat);
    }

private:
    // Borrowed from FFmpeg's format list and not freed here.
    const AVInputFormat* m_inputFormat;
};

namespace {

boost::intrusive_ptr<IParser> CreateDravik(const boost::intrusive_ptr<IMediaSource>& source,
                                           const SettingsParser& settings)
{
    const std::string& path = source->GetPath().utf8string();
    // The prefix counts wherever it occurs in the path. Without it, the null format means that
    // none is forced.
    if (path.find(IDVDReader::DVD_PATH_PREFIX) == std::string::npos)
        return Dravik::Create(source, settings, nullptr);
    if (path.find(IDVDReader::DVD_TITLE_PREFIX) == std::string::npos)
        Raise<ParserException>("Invalid dvd path. Path must contain title, for instance: 'dvd://path_to_dvd:title=1'");
    return ParserDVD::Create(source);
}

} // namespace

/// The library's only export. The host calls it once.
extern "C" void Registrator(IParserRegistry* registry)
{
    registry->RegisterFormatDetector(DetectFileInputFormat);
    registry->RegisterDVDReaderFactory(CreateDVDReader);
    registry->RegisterParserFactory(ImplNames::FFMPEG, CreateDravik);
    for (const auto& [name, format] : GetFFMPEGSupportedInputFormats())
        registry->RegisterParserCreator(new ParserCreator(name, format));
}
