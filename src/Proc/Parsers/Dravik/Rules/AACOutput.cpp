/*
 * Settles sample rate and channel count independently, each starting from the core's value.
 */
#include "Proc/Parsers/Dravik/Rules/AACOutput.h"

namespace Ostrel::Proc {

AudioShape ChooseAACOutput(AudioShape core, AudioShape probed, const CodecParsers::SBRSignalling& signalled)
{
    AudioShape output = core;
    // Without signalling, a 24000 Hz core probed at 48000 gives 48000; probed at 44100 it stays
    // 24000.
    if (signalled.extensionSamplingFrequency != 0)
        output.sampleRate = signalled.extensionSamplingFrequency;
    else if (probed.sampleRate == 2 * core.sampleRate)
        output.sampleRate = probed.sampleRate;

    if (core.channels == 1 && (signalled.psPresentFlag || probed.channels == 2))
        output.channels = 2;
    return output;
}

} // namespace Ostrel::Proc
