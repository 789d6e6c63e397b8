/*
 * Builds NAL units from a readable word list: each word becomes a run of bits, the runs are joined
 * and closed with a stop bit, and escape bytes go in last, once the final bytes are known.
 */
#include "support/Syntax.h"

#include <bit>
#include <bitset>
#include <sstream>

namespace Ostrel::Test {
namespace {

std::string LowBits(uint64_t value, size_t count)
{
    return std::bitset<64>(value).to_string().substr(64 - count);
}

std::string ExpGolomb(uint64_t codeNumber)
{
    // Code number 3 gives 4, which is 3 bits wide, so 5 bits: 00100.
    return LowBits(codeNumber + 1, 2 * std::bit_width(codeNumber + 1) - 1);
}

std::string ToBits(const std::string& word)
{
    const size_t equals = word.find('=');
    if (equals == std::string::npos)
        return word;
    const int64_t value = std::stoll(word.substr(equals + 1));
    if (word.starts_with("ue="))
        return ExpGolomb(value);
    // Positive values take odd code numbers: 2 becomes 3, -2 becomes 4.
    if (word.starts_with("se="))
        return ExpGolomb(value > 0 ? 2 * value - 1 : -2 * value);
    return LowBits(value, std::stoul(word.substr(1)));
}

} // namespace

Bytes MakeNalu(std::string_view header, const std::string& syntax)
{
    std::string bits;
    std::istringstream words(syntax);
    // After 13 bits, "align" adds 3 ones; on a boundary the outer modulo makes it none.
    for (std::string word; words >> word;)
        bits += word == "align" ? std::string((8 - bits.size() % 8) % 8, '1') : ToBits(word);

    Bytes unit = Hex(header);
    for (const uint8_t byte : Bits(bits + '1'))
    {
        // The header's bytes count towards the two zeros too.
        if (byte <= 3 && unit.size() >= 2 && unit.back() == 0 && unit[unit.size() - 2] == 0)
            unit.push_back(3);
        unit.push_back(byte);
    }
    return unit;
}

std::string Repeat(std::string_view syntax, size_t count)
{
    std::string text = " ";
    for (size_t i = 0; i < count; ++i)
        text.append(syntax).append(" ");
    return text;
}

} // namespace Ostrel::Test
