#pragma once

#include <array>
#include <cstdint>

namespace Ostrel::Proc::CodecParsers {

// What ITU-T H.265 allows at most, in any profile and at any level.
constexpr uint8_t HEVC_MAX_LAYERS = 63;
constexpr uint8_t HEVC_MAX_SUB_LAYERS = 7;
constexpr uint8_t HEVC_MAX_DPB_SIZE = 16;
constexpr uint8_t HEVC_MAX_ACTIVE_REFS = 15; ///< in one reference picture list
constexpr uint8_t HEVC_MAX_SPS_COUNT = 16;
constexpr uint8_t HEVC_MAX_PPS_COUNT = 64;
constexpr uint8_t HEVC_MAX_PALETTE_PREDICTOR_SIZE = 128;

template <class T>
using HEVCPerSubLayer = std::array<T, HEVC_MAX_SUB_LAYERS>;

template <class T>
using HEVCPerReference = std::array<T, HEVC_MAX_DPB_SIZE>;

/// By colour component and entry.
using HEVCPalette = std::array<std::array<uint16_t, HEVC_MAX_PALETTE_PREDICTOR_SIZE>, 3>;

} // namespace Ostrel::Proc::CodecParsers
