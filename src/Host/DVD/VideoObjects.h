#pragma once

#include "Host/Core/Files.h"
#include "Host/DVD/Sector.h"

#include <list>

namespace Ostrel::Proc::DVD {

/// The title VOB files of one title set, as one row of sectors.
///
/// They are read here and not through libdvdread, which descrambles wherever it finds a library for that.
class VideoObjects
{
public:
    /// Adds the whole sectors among `size` bytes from `offset` on, as far as the file has them.
    /// Raises Core::IOException when the file can't be opened.
    void Append(const ioPath& file, int64_t offset, int64_t size);

    int64_t GetSectorCount() const { return m_sectorCount; }

    /// Reads sectors from `first` on and returns how many: fewer than fit at the end of a file, and 0
    /// past the last one or after an error.
    int64_t Read(int64_t first, std::span<uint8_t> sectors);

    /// Empty when that sector is something else, or can't be read.
    std::optional<NavigationPack> ReadNavigationPack(int64_t sector);

    /// Looks at samples from all over the files.
    bool HasScrambledSectors();

private:
    struct Piece
    {
        Piece(const ioPath& path, int64_t offset, int64_t size);

        Core::File file;
        int64_t fileOffset;
        int64_t sectorCount;
    };

    std::list<Piece> m_pieces;
    int64_t m_sectorCount = 0;
};

} // namespace Ostrel::Proc::DVD
