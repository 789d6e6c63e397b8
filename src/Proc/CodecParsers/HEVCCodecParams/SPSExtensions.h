#pragma once

#include "Proc/CodecParsers/HEVCCodecParams/SPS.h"

/// What follows a set sps_extension_present_flag. For HEVC_SPS's own use.
namespace Ostrel::Proc::CodecParsers::HEVCSPSExtensions {

void Decode(BitsReader& reader, HEVC_SPS& sps);
void Append(H26xBitstreamBuilder& builder, const HEVC_SPS& sps);

} // namespace Ostrel::Proc::CodecParsers::HEVCSPSExtensions
