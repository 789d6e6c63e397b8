/*
 * Joins stretches of one or more files into a continuous row of sectors. Appending builds a list
 * of pieces and a running total, and reading turns a sector number into a piece and a byte offset
 * within its file. I/O exceptions from opening a piece or reading its bytes are logged and become
 * false or 0.
 */
#include "Host/DVD/DiscFile.h"

#include "Host/Core/Exception.h"

#include <glog/logging.h>

#include <algorithm>
#include <array>
#include <vector>

namespace Ostrel::Proc::DVD {

// The size is worked out from the opened file, so `file` must stay declared before `size`. An
// offset behind the end gives 0. Of 10,000 bytes, an offset of 4096 leaves 5904, or 2 whole
// sectors.
DiscFile::Piece::Piece(const ioPath& path, int64_t offset, int64_t maxSize)
    : file(Core::File::OpenForReading(path)), fileOffset(offset),
      size(std::clamp<int64_t>(file.GetSize() - offset, 0, maxSize))
{
}

bool DiscFile::Append(const ioPath& path, int64_t offset, int64_t size)
{
    try
    {
        // If the constructor throws, list and total stay as they were. A piece that ends inside a
        // sector is kept despite the false result, with its whole sectors counted.
        const Piece& piece = m_pieces.emplace_back(path, offset, size);
        m_sectorCount += piece.GetSectorCount();
        return piece.size > 0 && piece.size % SECTOR_SIZE == 0;
    }
    catch (const Core::IOException& exception)
    {
        LOG(WARNING) << "Can't open a DVD file: " << GetDescription(exception);
        return false;
    }
}

int64_t DiscFile::Read(int64_t first, std::span<uint8_t> sectors)
{
    auto piece = m_pieces.begin();
    // With pieces of 100 and 50 sectors, sector 120 becomes sector 20 of the second. Pieces
    // without a whole sector are passed over.
    for (; piece != m_pieces.end() && first >= piece->GetSectorCount(); ++piece)
        first -= piece->GetSectorCount();
    if (piece == m_pieces.end() || !piece->file.Seek(piece->fileOffset + first * SECTOR_SIZE))
        return 0;

    try
    {
        const int64_t count = std::min(std::ssize(sectors) / SECTOR_SIZE, piece->GetSectorCount() - first);
        return static_cast<int64_t>(piece->file.Read(sectors.first(count * SECTOR_SIZE))) / SECTOR_SIZE;
    }
    catch (const Core::IOException& exception)
    {
        LOG(WARNING) << "Can't read DVD sectors: " << GetDescription(exception);
        return 0;
    }
}

std::optional<NavigationPack> DiscFile::ReadNavigationPack(int64_t sector)
{
    std::array<uint8_t, SECTOR_SIZE> bytes;
    return Read(sector, bytes) == 1 ? DVD::ReadNavigationPack(bytes) : std::nullopt;
}

bool DiscFile::HasScrambledSectors()
{
    // A protected disc scrambles a large share of its sectors, but may leave whole stretches clear.
    constexpr int64_t SAMPLE_COUNT = 16;
    constexpr int64_t SECTORS_PER_SAMPLE = 32;

    std::vector<uint8_t> sample(SECTORS_PER_SAMPLE * SECTOR_SIZE);
    // 160,000 sectors give a step of 10,000. Below 512 sectors the step is 32, so that the samples
    // adjoin.
    const int64_t step = std::max(m_sectorCount / SAMPLE_COUNT, SECTORS_PER_SAMPLE);
    for (int64_t first = 0; first < m_sectorCount; first += step)
    {
        const int64_t count = Read(first, sample);
        for (int64_t i = 0; i < count; ++i)
            if (IsScrambled(GetSector(sample, i)))
                return true;
    }
    return false;
}

} // namespace Ostrel::Proc::DVD
