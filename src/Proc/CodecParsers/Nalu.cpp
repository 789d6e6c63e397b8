#include "Proc/CodecParsers/Nalu.h"

#include <cstring>

namespace Ostrel::Proc::CodecParsers {
namespace {

/// The offset of the first 00 00 `last`, or the size of the bytes.
size_t FindAfterTwoZeros(std::span<const uint8_t> bytes, uint8_t last)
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
