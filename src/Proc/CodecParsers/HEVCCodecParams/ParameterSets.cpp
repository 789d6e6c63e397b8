/*
 * Keeps the parameter sets of a stream up to date and looks them up by id. Each VPS, SPS or PPS
 * unit is decoded into a fresh record, which then enters the list of its kind under the id it was
 * decoded with.
 */
#include "Proc/CodecParsers/HEVCCodecParams/ParameterSets.h"

#include "Proc/CodecParsers/HEVCCodecParams/NALUnit.h"
#include "Proc/CodecParsers/SortedById.h"

namespace Ostrel::Proc::CodecParsers {

// Decoding comes before insertion, so an exception from Decode leaves the lists as they were.
void HEVC_PS::AddNALU(Nalu unit)
{
    const int type = GetHEVCNALUType(unit);
    if (type == HEVC_NALU_VPS)
    {
        auto record = std::make_shared<HEVC_VPS>();
        record->Decode(unit);
        InsertOrReplace(vps, &HEVC_VPS::vps_video_parameter_set_id, std::move(record));
    }
    else if (type == HEVC_NALU_SPS)
    {
        auto record = std::make_shared<HEVC_SPS>();
        // The store itself is passed along because an SPS looks up its VPS here while it is being
        // decoded.
        record->Decode(unit, *this);
        InsertOrReplace(sps, &HEVC_SPS::sps_seq_parameter_set_id, std::move(record));
    }
    else if (type == HEVC_NALU_PPS)
    {
        auto record = std::make_shared<HEVC_PPS>();
        record->Decode(unit, *this);
        InsertOrReplace(pps, &HEVC_PPS::pps_pic_parameter_set_id, std::move(record));
    }
}

std::shared_ptr<HEVC_VPS> HEVC_PS::FindVPS(uint8_t id) const
{
    return FindById(vps, &HEVC_VPS::vps_video_parameter_set_id, id);
}

std::shared_ptr<HEVC_SPS> HEVC_PS::FindSPS(uint8_t id) const
{
    return FindById(sps, &HEVC_SPS::sps_seq_parameter_set_id, id);
}

std::shared_ptr<HEVC_PPS> HEVC_PS::FindPPS(uint8_t id) const
{
    return FindById(pps, &HEVC_PPS::pps_pic_parameter_set_id, id);
}

} // namespace Ostrel::Proc::CodecParsers
