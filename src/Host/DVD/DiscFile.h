#pragma once

#include "Host/Core/Files.h"
#include "Host/DVD/Sector.h"

#include <list>

namespace Ostrel::Proc::DVD {

/// A file of a disc as a row of sectors. It may lie in an image, or be stored in several pieces.
///
/// The sectors are read here and not through libdvdread, which descrambles wherever it finds a library for that.
class DiscFile
{
public:
    /// Adds the whole sectors among `size` bytes from `offset` on, as far as the file has them.
    /// False when it can't be opened, has none, or ends inside a sector.
    bool Append(const ioPath& path, int64_t offset = 0, int64_t size = INT64_MAX);

    int64_t GetSectorCount() const { return m_sectorCount; }

    /// Reads sectors from `first` on and returns how many: fewer than fit at the end of a piece, and 0
    /// past the last one or after an error.
    int64_t Read(int64_t first, std::span<uint8_t> sectors);

    /// Empty when that sector is something else, or can't be read.
    std::optional<NavigationPack> ReadNavigationPack(int64_t sector);

    /// Looks at samples from all over the file.
    bool HasScrambledSectors();

private:
    struct Piece
    {
        Piece(const ioPath& path, int64_t offset, int64_t maxSize);

        int64_t GetSectorCount() const { return size / SECTOR_SIZE; }

        Core::File file;
        int64_t fileOffset;
        int64_t size;
    };

    std::list<Piece> m_pieces;
    int64_t m_sectorCount = 0;
};

} // namespace Ostrel::Proc::DVD
