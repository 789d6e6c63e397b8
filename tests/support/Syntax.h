#pragma once

#include "support/Support.h"

namespace Ostrel::Test {

/// A hand-made NAL unit, with its trailing bits and its emulation prevention bytes. The header is in
/// hexadecimal. The syntax is a list of words: bits ("0110"), fields ("u8=100"), Exp-Golomb codes ("ue=3",
/// "se=-2") and "align" for 1 bits up to a byte boundary. It shares no code with the writers under test.
Bytes MakeNalu(std::string_view header, const std::string& syntax);

/// The words `count` times over.
std::string Repeat(std::string_view syntax, size_t count);

} // namespace Ostrel::Test
