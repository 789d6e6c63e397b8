/*
 * Checks the plugin library from a host's side: the symbol it exports, what its Registrator hands
 * to a registry, and how the registered creators and the default settings behave. One test loads
 * the library with dlopen and passes a RecordingRegistry, which notes the order of the calls. The
 * creator tests go through Plugin() and compare a forced format with a detected one.
 */
#include "Containers.h"

#include <dlfcn.h>

namespace Ostrel::Test {
namespace {

using namespace Proc;
using testing::ElementsAre;

struct RecordingRegistry final : IParserRegistry
{
    void RegisterFormatDetector(FormatDetector) override { calls.emplace_back("detector"); }
    void RegisterDVDReaderFactory(DVDReaderFactory) override { calls.emplace_back("DVD reader"); }
    void RegisterParserFactory(const std::string& implName, ParserFactory) override { calls.push_back(implName); }
    void RegisterParserCreator(const boost::intrusive_ptr<IParserCreator>& creator) override
    {
        // A run of creators makes a single entry, so the log doesn't depend on the number of
        // formats. A creator registered between two other calls would still show up as an extra
        // entry.
        if (calls.empty() || calls.back() != "creators")
            calls.emplace_back("creators");
        creators.emplace(creator->GetName(), creator);
    }

    std::vector<std::string> calls;
    // A multimap keeps a second creator of the same name, so comparing size() with the number of
    // formats exposes duplicates.
    std::multimap<std::string, boost::intrusive_ptr<IParserCreator>> creators;
};

TEST(Library, ExportsRegistratorAloneAndLinksLibavformat61)
{
    // The whole output is compared, so one more visible symbol fails the test.
    EXPECT_EQ(RunProcess({"nm", "--dynamic", "--defined-only", "--just-symbols", PluginPath()}).out, "Registrator\n");
    EXPECT_THAT(RunProcess({"readelf", "--dynamic", PluginPath()}).out, testing::HasSubstr("[libavformat.so.61]"));
}

TEST(Registrator, RegistersTheFactoriesAndThenACreatorForEachFormat)
{
    // There is no dlclose, because the registry holds creators whose code lives in the library
    // until the test returns.
    void* library = dlopen(PluginPath().c_str(), RTLD_NOW);
    ASSERT_TRUE(library);
    RecordingRegistry registry;
    reinterpret_cast<void (*)(IParserRegistry*)>(dlsym(library, "Registrator"))(&registry);

    EXPECT_THAT(registry.calls, ElementsAre("detector", "DVD reader", ImplNames::FFMPEG, "creators"));
    EXPECT_EQ(Plugin().GetFormatDetector(), &DetectFileInputFormat);
    EXPECT_EQ(registry.creators.size(), GetFFMPEGSupportedInputFormats().size());
    for (const auto& [name, creator] : registry.creators)
    {
        EXPECT_TRUE(GetFFMPEGSupportedInputFormats().contains(name));
        EXPECT_EQ(creator->GetImplName(), ImplNames::FFMPEG);
        EXPECT_TRUE(creator->IsAvailable());
        // The one reference is the registry's, so the library has kept none for itself.
        EXPECT_EQ(creator->GetRefCount(), 1u);
    }
}

TEST(ParserCreator, ForcesItsFormatOnAPathButNotOnCallbacks)
{
    // Raw s16le has no header and accepts any bytes, so it can be forced on a WAV file, whose own
    // header then counts as samples.
    const auto creator = Plugin().GetParserCreator("s16le");
    const auto format = [&](Access access) {
        return creator->CreateParser(CreateSource(Clip("clip.wav"), access), {})->GetFormatFile()->GetFormatName();
    };
    EXPECT_EQ(format(Access::Path), "s16le");
    EXPECT_EQ(format(Access::Callbacks), "wav");
}

TEST(ParserCreator, GivesARawStreamTheConfiguredFrameRate)
{
    SettingsParser settings;
    // Five seconds at 10 frames a second make 50 frames. With the format detected by Open(), the
    // same 50 frames last two seconds, that is 25 a second, so the setting works only through the
    // creator.
    settings.m_rawFrameRate = {10, 1};
    const auto source = CreatePathSource(Clip("untimed.hevc"));

    const ParserPtr forced = Plugin().GetParserCreator("hevc")->CreateParser(source, settings);
    EXPECT_EQ(Video(forced)->GetFrameRate(), 10);
    EXPECT_EQ(forced->GetDuration(), 5 * SECOND);
    EXPECT_EQ(Open(source, settings)->GetDuration(), 2 * SECOND);
}

// A host that passes SettingsParser() relies on these: the longest stream's duration, each stream's
// own duration, a detected character set, and 25 frames a second for raw video.
TEST(DefaultSettings, AreWhatAHostExpects)
{
    const SettingsParser defaults;
    EXPECT_EQ(Open(Clip("uneven-live.mkv"), Access::Path, defaults)->GetDuration(), 3 * SECOND);

    const ParserPtr uneven = Open(Clip("uneven.mov"), Access::Path, defaults);
    EXPECT_EQ(std::pair(uneven->GetStreamDuration(0), uneven->GetStreamDuration(1)), std::pair(2 * SECOND, 3 * SECOND));
    EXPECT_EQ(Subtitle(Open(Clip("cp1251.srt"), Access::Path, defaults))->GetCharsetEncoding(), "WINDOWS-1251");

    const ParserPtr raw =
        Plugin().GetParserCreator("hevc")->CreateParser(CreatePathSource(Clip("untimed.hevc")), defaults);
    EXPECT_EQ(Video(raw)->GetFrameRate(), 25);
    EXPECT_EQ(raw->GetDuration(), 2 * SECOND);
}

TEST(ParserFactory, RefusesADvdPathWithoutATitle)
{
    EXPECT_EQ(RaisedMessage<ParserException>([] { Open("discs/dvd://film"); }),
              "Invalid dvd path. Path must contain title, for instance: 'dvd://path_to_dvd:title=1'");
}

} // namespace
} // namespace Ostrel::Test
