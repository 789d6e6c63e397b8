#pragma once

#include "Host/DVD/Title.h"
#include "Host/DVD/VideoObjects.h"

#include <map>
#include <memory>
#include <string>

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

    /// Ends before the first file that is missing or can't be opened.
    VideoObjects OpenVideoObjects(int titleSet) const;

private:
    struct ReaderDeleter
    {
        void operator()(dvd_reader_s* reader) const;
    };

    bool AppendFile(VideoObjects& objects, const std::string& name) const;

    std::string m_image;                        // empty for a folder
    std::map<std::string, std::string> m_files; // of a folder: their paths, by their names in upper case
    std::unique_ptr<dvd_reader_s, ReaderDeleter> m_reader;
    std::vector<Title> m_titles;
};

} // namespace Ostrel::Proc::DVD
