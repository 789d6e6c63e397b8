#pragma once

#include "Proc/CodecParsers/CheckedReads.h"
#include "Proc/CodecParsers/H26xBitstreamBuilder.h"

// The counterparts of the checked reads. The value is written first, then checked.

namespace Ostrel::Proc::CodecParsers {

inline void WriteUE(H26xBitstreamBuilder& builder, uint32_t value, Range range, const Message& message)
{
    builder.AppendUEGolomb(value);
    Checked(value, range, message);
}

inline void WriteSE(H26xBitstreamBuilder& builder, int32_t value, Range range, const Message& message)
{
    builder.AppendSEGolomb(value);
    Checked(value, range, message);
}

} // namespace Ostrel::Proc::CodecParsers
