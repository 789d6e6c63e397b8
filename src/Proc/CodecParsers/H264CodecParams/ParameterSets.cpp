/*
 * Keeps the parameter sets of a stream by id, so that later units can look them up. An SPS must be
 * added before a PPS that names it, because decoding the PPS searches this store.
 */
#include "Proc/CodecParsers/H264CodecParams/ParameterSets.h"

#include "Proc/CodecParsers/H264CodecParams/NALUnit.h"
#include "Proc/CodecParsers/SortedById.h"

namespace Ostrel::Proc::CodecParsers {

void H264_PS::AddNALU(Nalu unit)
{
    const int type = GetH264NALUType(unit);
    if (type == H264_NALU_SPS)
    {
        auto record = std::make_shared<H264_SPS>();
        // Decoding comes before the insertion, so a unit that raises leaves the stored sets as
        // they were.
        record->Decode(unit);
        InsertOrReplace(sps, &H264_SPS::seq_parameter_set_id, std::move(record));
    }
    else if (type == H264_NALU_PPS)
    {
        auto record = std::make_shared<H264_PPS>();
        record->Decode(unit, *this);
        InsertOrReplace(pps, &H264_PPS::pic_parameter_set_id, std::move(record));
    }
}

std::shared_ptr<H264_SPS> H264_PS::FindSPS(uint8_t id) const
{
    return FindById(sps, &H264_SPS::seq_parameter_set_id, id);
}

std::shared_ptr<H264_PPS> H264_PS::FindPPS(uint8_t id) const
{
    return FindById(pps, &H264_PPS::pic_parameter_set_id, id);
}

} // namespace Ostrel::Proc::CodecParsers
