#pragma once

#include "Host/Conf/ColorSpace.h"
#include "Proc/CodecParsers/H264CodecParams/Levels.h"
#include "Proc/CodecParsers/H264CodecParams/ScalingLists.h"
#include "Proc/CodecParsers/H264CodecParams/VUI.h"
#include "Proc/CodecParsers/Nalu.h"
#include "Proc/CodecParsers/PictureSize.h"

#include <string>

namespace Ostrel::Proc::CodecParsers {

/// profile_idc, ITU-T H.264 Annexes A, G, H and I.
enum H264Profile : uint8_t
{
    H264_PROFILE_CAVLC_444_INTRA = 44,
    H264_PROFILE_BASELINE = 66,
    H264_PROFILE_MAIN = 77,
    H264_PROFILE_SCALABLE_BASELINE = 83,
    H264_PROFILE_SCALABLE_HIGH = 86,
    H264_PROFILE_EXTENDED = 88,
    H264_PROFILE_HIGH = 100,
    H264_PROFILE_HIGH_10 = 110,
    H264_PROFILE_MULTIVIEW_HIGH = 118,
    H264_PROFILE_HIGH_422 = 122,
    H264_PROFILE_STEREO_HIGH = 128,
    H264_PROFILE_MULTIVIEW_DEPTH_HIGH = 138,
    H264_PROFILE_HIGH_444 = 144, ///< withdrawn from the standard
    H264_PROFILE_HIGH_444_PREDICTIVE = 244,
};

/// seq_parameter_set_data(), 7.3.2.1.1. A field that the unit does not carry is 0 unless noted.
struct H264_SPS
{
    static constexpr uint32_t MAX_ID = 31;

    uint8_t profile_idc = 0;
    uint8_t constraint_set0_flag = 0;
    uint8_t constraint_set1_flag = 0;
    uint8_t constraint_set2_flag = 0;
    uint8_t constraint_set3_flag = 0;
    uint8_t constraint_set4_flag = 0;
    uint8_t constraint_set5_flag = 0;
    uint8_t level_idc = 0;
    uint8_t seq_parameter_set_id = 0;
    uint8_t chroma_format_idc = 0; ///< 1 when the profile does not carry it
    uint8_t separate_colour_plane_flag = 0;
    uint8_t bit_depth_luma_minus8 = 0;
    uint8_t bit_depth_chroma_minus8 = 0;
    uint8_t qpprime_y_zero_transform_bypass_flag = 0;
    uint8_t seq_scaling_matrix_present_flag = 0;
    uint16_t seq_scaling_list_present_flag = 0; ///< bit i is the flag of list i
    H264ScalingLists4x4 ScalingList4x4{};       ///< flat without a matrix
    H264ScalingLists8x8 ScalingList8x8{};       ///< flat without a matrix
    uint8_t log2_max_frame_num_minus4 = 0;
    uint8_t pic_order_cnt_type = 0;
    uint8_t log2_max_pic_order_cnt_lsb_minus4 = 0;
    uint8_t delta_pic_order_always_zero_flag = 0;
    int32_t offset_for_non_ref_pic = 0;
    int32_t offset_for_top_to_bottom_field = 0;
    uint8_t num_ref_frames_in_pic_order_cnt_cycle = 0;
    std::array<int32_t, 256> offset_for_ref_frame{};
    uint8_t max_num_ref_frames = 0;
    uint8_t gaps_in_frame_num_value_allowed_flag = 0;
    uint16_t pic_width_in_mbs_minus1 = 0;
    uint16_t pic_height_in_map_units_minus1 = 0;
    uint8_t frame_mbs_only_flag = 0;
    uint8_t mb_adaptive_frame_field_flag = 0;
    uint8_t direct_8x8_inference_flag = 0;
    uint8_t frame_cropping_flag = 0;
    uint16_t frame_crop_left_offset = 0;
    uint16_t frame_crop_right_offset = 0;
    uint16_t frame_crop_top_offset = 0;
    uint16_t frame_crop_bottom_offset = 0;
    uint8_t vui_parameters_present_flag = 0;
    H264_VUI vui{};

    /// Resets the record first. Refuses different luma and chroma depths, which the standard allows.
    void Decode(Nalu unit);

    /// Writes a whole NAL unit with nal_ref_idc 3. Refuses an SPS with a scaling matrix.
    void Append(H26xBitstreamBuilder& builder) const;

    /// The three bytes from profile_idc to level_idc, which an avcC record repeats.
    void AppendProfileAndLevel(H26xBitstreamBuilder& builder) const;

    /// The coded size of a frame.
    PictureSize GetPictureSize() const;

    /// The coded size when the cropping would leave nothing.
    PictureSize GetCroppedPictureSize() const;

    Conf::ColorSpace GetColorSpace() const;
    uint8_t GetChromaArrayType() const { return separate_colour_plane_flag ? 0 : chroma_format_idc; }
    uint64_t GetPicSizeInMapUnits() const;

    /// False when the sequence keeps to a profile whose PPS ends at redundant_pic_cnt_present_flag.
    bool AllowsPPSExtension() const;

    /// level_idc, or H264_LEVEL_1B where a constraint flag signals that level.
    uint8_t GetEffectiveLevel() const;

    /// All zeros for a number that is no level.
    static H264LevelLimits GetLevelLimits(uint8_t level);
    uint32_t GetMaxMBPS() const { return GetLevelLimits(GetEffectiveLevel()).MaxMBPS; }
    uint32_t GetMaxFS() const { return GetLevelLimits(GetEffectiveLevel()).MaxFS; }
    uint32_t GetMaxDpbMbs() const { return GetLevelLimits(GetEffectiveLevel()).MaxDpbMbs; }

    /// The level's highest VCL bit rate in kbit/s under one of IFormatCodecVideo's TAG_X264_PROFILE_*
    /// names, whatever profile_idc says; 0 for another name.
    int32_t GetMaxBR(const std::string& profile) const;

    /// How many frames a decoder must hold back to put out the pictures in order.
    uint32_t GetMaxNumReorderFrames() const;
};

} // namespace Ostrel::Proc::CodecParsers
