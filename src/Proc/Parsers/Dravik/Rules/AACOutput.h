#pragma once

// What an AAC stream decodes to. Its configuration, like an ADTS header, states the AAC core: with SBR the
// output has a higher rate than the core, and with PS a mono core decodes to stereo.

#include "Proc/CodecParsers/AACCodecParser.h"

namespace Ostrel::Proc {

struct AudioShape
{
    int64_t sampleRate = 0; ///< Hz
    int channels = 0;
};

/// `core` is what the stream's configuration states, `probed` what FFmpeg's probing found and `signalled`
/// what the configuration says of SBR and PS. A signalled extension gives the output by itself. Without
/// one, SBR and PS are implicit and only FFmpeg's decoding shows them: as twice the core's rate, or as two
/// channels for a mono core. Any other difference is the container's error, and the core holds.
AudioShape ChooseAACOutput(AudioShape core, AudioShape probed, const CodecParsers::SBRSignalling& signalled);

} // namespace Ostrel::Proc
