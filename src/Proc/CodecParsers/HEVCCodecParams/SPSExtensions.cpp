/*
 * Reads and writes the tail of an SPS: the extension flags, then the body of each flagged
 * extension in the order of the flags. The code works straight on the fields of HEVC_SPS and keeps
 * no state of its own. No body has a length or a marker, so each one has to be consumed to the bit
 * for the next to start in the right place, even where its content is dropped. The palette part
 * needs the chroma format and the bit depths, which must be in the record before the tail is read
 * or written.
 */
#include "Proc/CodecParsers/HEVCCodecParams/SPSExtensions.h"

#include "Proc/CodecParsers/CheckedWrites.h"

namespace Ostrel::Proc::CodecParsers {
namespace {

// sps_range_extension(), ITU-T H.265 7.3.2.2.2.
namespace RangeExtension {

// Only the order ties a bit to its field, as these are nine bare one-bit flags. Append must keep
// the same order, or a written SPS would read back with flags swapped.
void Decode(BitsReader& reader, HEVC_SPS& sps)
{
    sps.transform_skip_rotation_enabled_flag = reader.GetBit();
    sps.transform_skip_context_enabled_flag = reader.GetBit();
    sps.implicit_rdpcm_enabled_flag = reader.GetBit();
    sps.explicit_rdpcm_enabled_flag = reader.GetBit();
    sps.extended_precision_processing_flag = reader.GetBit();
    sps.intra_smoothing_disabled_flag = reader.GetBit();
    sps.high_precision_offsets_enabled_flag = reader.GetBit();
    sps.persistent_rice_adaptation_enabled_flag = reader.GetBit();
    sps.cabac_bypass_alignment_enabled_flag = reader.GetBit();
}

void Append(H26xBitstreamBuilder& builder, const HEVC_SPS& sps)
{
    builder.AppendBit(sps.transform_skip_rotation_enabled_flag);
    builder.AppendBit(sps.transform_skip_context_enabled_flag);
    builder.AppendBit(sps.implicit_rdpcm_enabled_flag);
    builder.AppendBit(sps.explicit_rdpcm_enabled_flag);
    builder.AppendBit(sps.extended_precision_processing_flag);
    builder.AppendBit(sps.intra_smoothing_disabled_flag);
    builder.AppendBit(sps.high_precision_offsets_enabled_flag);
    builder.AppendBit(sps.persistent_rice_adaptation_enabled_flag);
    builder.AppendBit(sps.cabac_bypass_alignment_enabled_flag);
}

} // namespace RangeExtension

// sps_3d_extension(), I.7.3.2.2.5.
void Skip3DExtension(BitsReader& reader)
{
    // For texture.
    reader.SkipBits(2);   // iv_di_mc_enabled_flag, iv_mv_scal_enabled_flag
    // An Exp-Golomb value has no fixed length, so it is parsed and dropped rather than skipped by
    // a bit count: 0 takes one bit, 3 takes five.
    reader.GetUEGolomb(); // log2_ivmc_sub_pb_size_minus3
    reader.SkipBits(4);   // iv_res_pred_enabled_flag to dbbp_enabled_flag

    // For depth.
    reader.SkipBits(3);   // the same two flags, tex_mc_enabled_flag
    reader.GetUEGolomb(); // log2_texmc_sub_pb_size_minus3
    reader.SkipBits(5);   // intra_contour_enabled_flag to skip_intra_enabled_flag
}

namespace PalettePredictor {

// Format 0 is monochrome and has luma entries alone; otherwise there are entries for luma, Cb and
// Cr.
size_t CountComponents(const HEVC_SPS& sps)
{
    return sps.chroma_format_idc == 0 ? 1 : 3;
}

// Both chroma components share one depth. With bit_depth_luma_minus8 at 2, a luma entry takes 10
// bits.
size_t GetBitDepth(const HEVC_SPS& sps, size_t comp)
{
    return (comp == 0 ? sps.bit_depth_luma_minus8 : sps.bit_depth_chroma_minus8) + 8;
}

void Decode(BitsReader& reader, HEVC_SPS& sps)
{
    sps.sps_num_palette_predictor_initializers_minus1 = ReadUE<uint8_t>(
        reader, Below(HEVC_MAX_PALETTE_PREDICTOR_SIZE), "sps_num_palette_predictor_initializers out of range");
    // The coded number is one less than the count, hence the inclusive inner loop: a coded 0 still
    // gives one entry per component. A component's entries all come before those of the next.
    for (size_t comp = 0; comp < CountComponents(sps); ++comp)
    {
        for (size_t i = 0; i <= sps.sps_num_palette_predictor_initializers_minus1; ++i)
            sps.sps_palette_predictor_initializer[comp][i] = reader.GetBits<uint16_t>(GetBitDepth(sps, comp));
    }
}

void Append(H26xBitstreamBuilder& builder, const HEVC_SPS& sps)
{
    // Checked before the loops use it as their bound, since the field may hold more than Decode
    // would have let in.
    WriteUE(builder, sps.sps_num_palette_predictor_initializers_minus1, Below(HEVC_MAX_PALETTE_PREDICTOR_SIZE),
            "sps_num_palette_predictor_initializers out of range");
    for (size_t comp = 0; comp < CountComponents(sps); ++comp)
    {
        for (size_t i = 0; i <= sps.sps_num_palette_predictor_initializers_minus1; ++i)
            builder.AppendU64(sps.sps_palette_predictor_initializer[comp][i], GetBitDepth(sps, comp));
    }
}

} // namespace PalettePredictor

// sps_scc_extension(), 7.3.2.2.3.
namespace ScreenContentExtension {

void Decode(BitsReader& reader, HEVC_SPS& sps)
{
    sps.sps_curr_pic_ref_enabled_flag = reader.GetBit();
    sps.palette_mode_enabled_flag = reader.GetBit();
    if (sps.palette_mode_enabled_flag)
    {
        sps.palette_max_size = reader.GetUEGolomb();
        sps.delta_palette_max_predictor_size = reader.GetUEGolomb();
        sps.sps_palette_predictor_initializers_present_flag = reader.GetBit();
        if (sps.sps_palette_predictor_initializers_present_flag)
            PalettePredictor::Decode(reader, sps);
    }
    sps.motion_vector_resolution_control_idc = reader.GetBits<uint8_t>(2);
    sps.intra_boundary_filtering_disabled_flag = reader.GetBit();
}

void Append(H26xBitstreamBuilder& builder, const HEVC_SPS& sps)
{
    builder.AppendBit(sps.sps_curr_pic_ref_enabled_flag);
    builder.AppendBit(sps.palette_mode_enabled_flag);
    if (sps.palette_mode_enabled_flag)
    {
        builder.AppendUEGolomb(sps.palette_max_size);
        builder.AppendUEGolomb(sps.delta_palette_max_predictor_size);
        builder.AppendBit(sps.sps_palette_predictor_initializers_present_flag);
        if (sps.sps_palette_predictor_initializers_present_flag)
            PalettePredictor::Append(builder, sps);
    }
    builder.AppendU64(sps.motion_vector_resolution_control_idc, 2);
    builder.AppendBit(sps.intra_boundary_filtering_disabled_flag);
}

} // namespace ScreenContentExtension

} // namespace

void HEVCSPSExtensions::Decode(BitsReader& reader, HEVC_SPS& sps)
{
    // The flags all come ahead of the first body. Flags 1, 0, 0, 1 and four zero bits mean a range
    // body with the screen content body right after it.
    sps.sps_range_extension_flag = reader.GetBit();
    sps.sps_multilayer_extension_flag = reader.GetBit();
    sps.sps_3d_extension_flag = reader.GetBit();
    sps.sps_scc_extension_flag = reader.GetBit();
    sps.sps_extension_4bits = reader.GetBits<uint8_t>(4);

    if (sps.sps_range_extension_flag)
        RangeExtension::Decode(reader, sps);
    // The bit is dropped, but it must be passed over for a following 3D or screen content body to
    // be read from its first bit.
    if (sps.sps_multilayer_extension_flag)
        reader.SkipBits(1); // inter_view_mv_vert_constraint_flag
    if (sps.sps_3d_extension_flag)
        Skip3DExtension(reader);
    if (sps.sps_scc_extension_flag)
        ScreenContentExtension::Decode(reader, sps);
}

void HEVCSPSExtensions::Append(H26xBitstreamBuilder& builder, const HEVC_SPS& sps)
{
    builder.AppendBit(sps.sps_range_extension_flag);
    builder.AppendBit(sps.sps_multilayer_extension_flag);
    builder.AppendBit(sps.sps_3d_extension_flag);
    builder.AppendBit(sps.sps_scc_extension_flag);
    builder.AppendU64(sps.sps_extension_4bits, 4);

    if (sps.sps_range_extension_flag)
        RangeExtension::Append(builder, sps);
    // The flag bits are in the builder by now, so a refused SPS leaves it partly written. A set
    // flag without its body would make a reader take the bits that follow for that body.
    Require(!sps.sps_multilayer_extension_flag, "Support for sps_multilayer_extension_flag is not implemented");
    Require(!sps.sps_3d_extension_flag, "Support for sps_3d_extension_flag is not implemented");
    if (sps.sps_scc_extension_flag)
        ScreenContentExtension::Append(builder, sps);
    Require(sps.sps_extension_4bits == 0, "Support for sps_extension_4bits is not implemented");
}

} // namespace Ostrel::Proc::CodecParsers
