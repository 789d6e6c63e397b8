#include "Proc/CodecParsers/Nalu.h"

#include <array>
#include <bit>
#include <cstring>

namespace Ostrel::Proc::CodecParsers {
namespace {

constexpr size_t BLOCK_BYTES = 256;

/// The offset of the first 00 00 `last`, or the size of the bytes.
size_t FindExactly(std::span<const uint8_t> bytes, uint8_t last)
{
    for (size_t at = 2; at < bytes.size(); ++at)
    {
        const auto* found = static_cast<const uint8_t*>(std::memchr(&bytes[at], last, bytes.size() - at));
        if (!found)
            break;
        at = found - bytes.data();
        if (found[-1] == 0 && found[-2] == 0)
            return at - 2;
    }
    return bytes.size();
}

/// Whether one of the block's byte pairs is 00 00 to 00 03. Compilers turn this loop into vector code.
[[gnu::always_inline]] inline bool HasSmallPair(const uint8_t* block)
{
    constexpr auto LARGE_BITS = std::bit_cast<uint16_t>(std::array<uint8_t, 2>{0xFF, 0xFC});

    uint16_t found = 0;
#pragma GCC unroll 16
    for (size_t i = 0; i < BLOCK_BYTES / 2; ++i)
    {
        uint16_t pair = 0;
        std::memcpy(&pair, block + 2 * i, sizeof(pair));
        found |= (pair & LARGE_BITS) == 0 ? UINT16_MAX : 0;
    }
    return found != 0;
}

/// FindExactly for a `last` of at most 3, several times as fast. Wherever the three bytes stand, two of
/// them make a small pair at an odd offset. Slice data has few such pairs, while memchr alone would stop
/// once in 256 bytes.
size_t FindInBlocks(std::span<const uint8_t> bytes, uint8_t last)
{
    constexpr size_t WINDOW_BYTES = BLOCK_BYTES + 2; // holds every match that begins in the block

    size_t at = 0;
    for (; bytes.size() - at >= WINDOW_BYTES; at += BLOCK_BYTES)
    {
        if (!HasSmallPair(&bytes[at + 1]))
            continue;
        if (const size_t found = FindExactly(bytes.subspan(at, WINDOW_BYTES), last); found < WINDOW_BYTES)
            return at + found;
    }
    return at + FindExactly(bytes.subspan(at), last);
}

#if defined(__x86_64__)
/// The same code for vectors twice as wide.
[[gnu::target("avx2"), gnu::flatten]] size_t FindInBlocksAVX2(std::span<const uint8_t> bytes, uint8_t last)
{
    return FindInBlocks(bytes, last);
}
#endif

size_t FindAfterTwoZeros(std::span<const uint8_t> bytes, uint8_t last)
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return FindInBlocksAVX2(bytes, last);
#endif
    return FindInBlocks(bytes, last);
}

} // namespace

size_t FindStartCode(std::span<const uint8_t> bytes)
{
    return FindAfterTwoZeros(bytes, 1);
}

size_t FindEscape(std::span<const uint8_t> bytes)
{
    return FindAfterTwoZeros(bytes, EMULATION_PREVENTION_BYTE);
}

std::vector<uint8_t> NALUToRBSP(Nalu nalu)
{
    std::vector<uint8_t> rbsp;
    rbsp.reserve(nalu.size());

    // A 03 that ends the unit, or that stands before a byte that needs no escape, is data.
    for (size_t at = FindEscape(nalu); at + 3 < nalu.size(); at = FindEscape(nalu))
    {
        const size_t kept = nalu[at + 3] <= EMULATION_PREVENTION_BYTE ? at + 2 : at + 3;
        rbsp.insert(rbsp.end(), nalu.data(), nalu.data() + kept);
        nalu = nalu.subspan(at + 3);
    }
    rbsp.insert(rbsp.end(), nalu.begin(), nalu.end());
    return rbsp;
}

} // namespace Ostrel::Proc::CodecParsers
