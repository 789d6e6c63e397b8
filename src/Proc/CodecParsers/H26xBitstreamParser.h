#pragma once

// NAL unit framing for H.264 and HEVC: start codes, length prefixes, the avcC and hvcC records, and the
// conversions between them. Malformed data raises BitstreamException. Nothing here changes its arguments.

#include "Proc/CodecParsers/H26xBitstreamParser/Framing.h"
#include "Proc/CodecParsers/H26xBitstreamParser/NaluFilter.h"
#include "Proc/CodecParsers/H26xBitstreamParser/PacketConversion.h"
#include "Proc/CodecParsers/H26xBitstreamParser/Parsers.h"
#include "Proc/CodecParsers/H26xBitstreamParser/Records.h"
