/*
 * Copies an AAC program_config_element between bit streams, parsing just enough to find its end.
 * CopyBits returns the last bits it moved, so CopyPCE can act on counts and flags as they pass
 * through. The one-argument form collects the copy in a blob, where it starts on a byte boundary.
 */
#include "Host/Proc/BlobFF.h"
#include "Proc/CodecParsers/AACCodecParser.h"

namespace Ostrel::Proc::CodecParsers {

uint8_t CopyBits(Core::DataBitInput& input, Core::DataBitOutput& output, size_t count)
{
    // The odd bits go first, so that the last step holds the last 8.
    uint8_t bits = 0;
    while (count > 0)
    {
        // For 11 bits the steps are (11 - 1) % 8 + 1 = 3 and then 8; for 16 they are 8 and 8.
        const unsigned step = (count - 1) % 8 + 1;
        bits = input.ReadBits(step);
        output.WriteBits(bits, step);
        count -= step;
    }
    return bits;
}

// program_config_element(), ISO/IEC 14496-3 4.4.1.1.
void CopyPCE(Core::DataBitInput& input, Core::DataBitOutput& output)
{
    const auto copy = [&](size_t count) -> size_t { return CopyBits(input, output, count); };

    copy(4); // element_instance_tag
    copy(2); // object_type
    copy(4); // sampling_frequency_index
    const size_t num_front_channel_elements = copy(4);
    const size_t num_side_channel_elements = copy(4);
    const size_t num_back_channel_elements = copy(4);
    const size_t num_lfe_channel_elements = copy(2);
    const size_t num_assoc_data_elements = copy(3);
    const size_t num_valid_cc_elements = copy(4);
    if (copy(1)) // mono_mixdown_present
        copy(4);
    if (copy(1)) // stereo_mixdown_present
        copy(4);
    if (copy(1)) // matrix_mixdown_idx_present
        copy(3);

    // Entries of 5 bits hold a flag and a 4-bit tag, those of 4 bits just the tag.
    copy(5 * (num_front_channel_elements + num_side_channel_elements + num_back_channel_elements));
    copy(4 * (num_lfe_channel_elements + num_assoc_data_elements));
    copy(5 * num_valid_cc_elements);

    // byte_alignment(): the two sides need not be padded alike.
    input.ByteAlign();
    output.ByteAlign();
    // The length is one whole byte, so the return value of CopyBits holds all of it; 0 copies no
    // comment.
    const size_t comment_field_bytes = copy(8);
    copy(8 * comment_field_bytes);
}

boost::intrusive_ptr<IBlob> CopyPCE(Core::DataBitInput& input)
{
    Core::DataOutputString bytes;
    Core::DataBitOutput output(bytes);
    CopyPCE(input, output);
    return BlobFF::Create(bytes.GetBytes());
}

} // namespace Ostrel::Proc::CodecParsers
