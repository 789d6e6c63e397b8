/*
 * Translates the codec parameters of an existing stream into a property tree of encoder options.
 * The codec id selects the profile, preset and tune entries, with the H.264 and AAC profiles
 * translated through lookup tables. Independently of that, each video stream also gets its codec
 * tag.
 */
#include "Proc/Parsers/Dravik/Rules/EncodeOptions.h"

#include "Host/Conf/FormatCodec.h"
#include "Proc/Parsers/Dravik/ValueOr.h"

#include <map>

namespace Ostrel::Proc {
namespace {

using Audio = Conf::IFormatCodecAudio;
using Codec = Conf::IFormatCodec;
using Video = Conf::IFormatCodecVideo;

std::string GetH264ProfileTag(int profile)
{
    // Several profiles share one tag: the intra variants join their base profile, Extended becomes
    // High, and Multiview High and Stereo High go to the 4:2:2 tag. The map is static, so it is
    // built once, on the first call.
    static const std::map<int, std::string> H264ProfileTags = {
        {AV_PROFILE_H264_BASELINE, Video::TAG_X264_PROFILE_BASELINE},
        {AV_PROFILE_H264_CONSTRAINED_BASELINE, Video::TAG_X264_PROFILE_BASELINE},
        {AV_PROFILE_H264_MAIN, Video::TAG_X264_PROFILE_MAIN},
        {AV_PROFILE_H264_EXTENDED, Video::TAG_X264_PROFILE_HIGH},
        {AV_PROFILE_H264_HIGH, Video::TAG_X264_PROFILE_HIGH},
        {AV_PROFILE_H264_HIGH_10, Video::TAG_X264_PROFILE_HIGH10},
        {AV_PROFILE_H264_HIGH_10_INTRA, Video::TAG_X264_PROFILE_HIGH10},
        {AV_PROFILE_H264_MULTIVIEW_HIGH, Video::TAG_X264_PROFILE_HIGH422},
        {AV_PROFILE_H264_HIGH_422, Video::TAG_X264_PROFILE_HIGH422},
        {AV_PROFILE_H264_HIGH_422_INTRA, Video::TAG_X264_PROFILE_HIGH422},
        {AV_PROFILE_H264_STEREO_HIGH, Video::TAG_X264_PROFILE_HIGH422},
        {AV_PROFILE_H264_HIGH_444, Video::TAG_X264_PROFILE_HIGH444},
        {AV_PROFILE_H264_HIGH_444_PREDICTIVE, Video::TAG_X264_PROFILE_HIGH444},
        {AV_PROFILE_H264_HIGH_444_INTRA, Video::TAG_X264_PROFILE_HIGH444},
        {AV_PROFILE_H264_CAVLC_444, Video::TAG_X264_PROFILE_HIGH444},
    };
    // A profile that the table lacks, such as an unknown one, falls back to High.
    return ValueOr(H264ProfileTags, profile, Video::TAG_X264_PROFILE_HIGH);
}

std::string GetAACProfileTag(int profile)
{
    static const std::map<int, std::string> AACProfileTags = {
        {AV_PROFILE_AAC_MAIN, Audio::TAG_AAC_PROFILE_MAIN}, {AV_PROFILE_AAC_LOW, Audio::TAG_AAC_PROFILE_LOW},
        {AV_PROFILE_AAC_SSR, Audio::TAG_AAC_PROFILE_SSR},   {AV_PROFILE_AAC_LTP, Audio::TAG_AAC_PROFILE_LTP},
        {AV_PROFILE_AAC_HE, Audio::TAG_AAC_PROFILE_HE},     {AV_PROFILE_AAC_HE_V2, Audio::TAG_AAC_PROFILE_HE_V2},
        {AV_PROFILE_AAC_LD, Audio::TAG_AAC_PROFILE_LD},     {AV_PROFILE_AAC_ELD, Audio::TAG_AAC_PROFILE_ELD},
    };
    // The fallback here is Main, not Low, so a stream whose profile was not detected gets the Main
    // tag.
    return ValueOr(AACProfileTags, profile, Audio::TAG_AAC_PROFILE_MAIN);
}

} // namespace

Core::Property GetEncodeOptions(const AVCodecParameters* parameters)
{
    Core::Property options;
    // Other codecs get no entry from this switch, so for an audio stream that is neither of these
    // the result stays empty.
    switch (parameters->codec_id)
    {
    case AV_CODEC_ID_H264:
        options.SetChild(Codec::TAG_PROFILE, GetH264ProfileTag(parameters->profile));
        options.SetChild(Codec::TAG_PRESET, Video::TAG_X264_PRESET_FAST);
        options.SetChild(Video::TAG_X264_TUNE, Video::TAG_X264_TUNE_FILM);
        break;
    case AV_CODEC_ID_HEVC:
        options.SetChild(Codec::TAG_PRESET, Video::TAG_X265_PRESET_FAST);
        break;
    case AV_CODEC_ID_AAC:
        options.SetChild(Codec::TAG_PROFILE, GetAACProfileTag(parameters->profile));
        break;
    default:
        break;
    }
    // The tag is written as a decimal number, not as four characters: "avc1" is stored with its
    // first character in the lowest byte and becomes 828601953. A stream without a tag gives "0".
    if (parameters->codec_type == AVMEDIA_TYPE_VIDEO)
        options.SetChild("tag:v", std::to_string(parameters->codec_tag));
    return options;
}

} // namespace Ostrel::Proc
