#pragma once

// What the tests of the container parser share.

#include "Host/Proc/Errors.h"
#include "corpus/PacketCheck.h"
#include "support/Support.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace Ostrel::Test {

constexpr int64_t MILLISECOND = 1000;
constexpr int64_t SECOND = 1000 * MILLISECOND;

inline std::string Clip(const std::string& name)
{
    return Fixture("containers/" + name);
}

/// Writes a file into the folder, and returns its path.
inline std::string Save(const TempFolder& folder, const std::string& name, std::string_view content)
{
    WriteFile(folder / name, Bytes(content.begin(), content.end()));
    return folder / name;
}

inline std::string ReadClip(const std::string& name)
{
    const Bytes bytes = ReadFile(Clip(name));
    return {bytes.begin(), bytes.end()};
}

/// While it lives, temporary files go to an empty folder of their own.
class TemporaryFolderOverride
{
public:
    TemporaryFolderOverride() { setenv("TMPDIR", m_folder.Path().c_str(), 1); }
    ~TemporaryFolderOverride() { setenv("TMPDIR", m_previous.c_str(), 1); }

    bool IsEmpty() const { return std::filesystem::is_empty(m_folder.Path()); }

private:
    std::filesystem::path m_previous = std::filesystem::temp_directory_path();
    TempFolder m_folder;
};

// A stream's description. One of another kind raises std::bad_cast.

inline boost::intrusive_ptr<Conf::IFormatCodecVideo> Video(const ParserPtr& parser, uint32_t stream = 0)
{
    return &dynamic_cast<Conf::IFormatCodecVideo&>(*parser->GetFormatCodec(stream));
}

inline boost::intrusive_ptr<Conf::IFormatCodecAudio> Audio(const ParserPtr& parser, uint32_t stream = 0)
{
    return &dynamic_cast<Conf::IFormatCodecAudio&>(*parser->GetFormatCodec(stream));
}

inline boost::intrusive_ptr<Conf::IFormatCodecSubtitle> Subtitle(const ParserPtr& parser, uint32_t stream = 0)
{
    return &dynamic_cast<Conf::IFormatCodecSubtitle&>(*parser->GetFormatCodec(stream));
}

} // namespace Ostrel::Test
