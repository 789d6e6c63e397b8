/* Compiled into libavformat: two fields of its private stream record that Dravik reads. */

#include "avformat.h"
#include "internal.h"

int64_t av_stream_get_first_dts(const AVStream* stream);
int64_t av_stream_get_start_skip_samples(const AVStream* stream);

int64_t av_stream_get_first_dts(const AVStream* stream)
{
    return cffstream(stream)->first_dts;
}

int64_t av_stream_get_start_skip_samples(const AVStream* stream)
{
    return cffstream(stream)->start_skip_samples;
}
