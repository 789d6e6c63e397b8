// bare-loop FILE: a whole program that does nothing but read the file's packets with FFmpeg.

#include "BareInput.h"

#include <cinttypes>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    av_log_set_level(AV_LOG_QUIET);
    std::printf("%" PRId64 "\n", BareInput(argv[1]).ReadToEnd());
}
