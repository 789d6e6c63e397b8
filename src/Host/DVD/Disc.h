#pragma once

#include "Host/DVD/DiscFile.h"
#include "Host/DVD/Title.h"

#include <map>
#include <memory>
#include <string>

struct dvd_reader_s;

namespace Ostrel::Proc::DVD {

/// A DVD-Video disc: its folder, its VIDEO_TS folder or an image of it.
class Disc
{
public:
    /// Null when there is no such disc, or none of its titles is listed.
    static std::unique_ptr<Disc> Open(const std::string& path);

    /// Title n stands at index n - 1.
    const std::vector<Title>& GetTitles() const { return m_titles; }

    /// The volume name of an image, in UTF-8; empty for a folder.
    std::string GetVolumeName() const;

    /// The VOB files of a title set's titles as one, up to the first that is missing or can't be opened.
    DiscFile OpenVideoObjects(int titleSet) const;

private:
    struct ReaderDeleter
    {
        void operator()(dvd_reader_s* reader) const;
    };

    bool AppendFile(DiscFile& file, const std::string& name) const;
    std::vector<uint8_t> LoadIFO(int titleSet) const;

    std::string m_image;
    std::unique_ptr<dvd_reader_s, ReaderDeleter> m_reader; // the image's file system; null for a folder
    std::map<std::string, std::string> m_files;            // of a folder: their paths, by their names in upper case
    std::vector<Title> m_titles;
};

} // namespace Ostrel::Proc::DVD
