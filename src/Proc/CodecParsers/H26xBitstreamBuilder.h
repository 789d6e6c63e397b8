#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Ostrel::Proc::CodecParsers {

/// Writes fields, Exp-Golomb codes and NAL units, most significant bit first, into a buffer of its own.
///
/// Bits collect in a register. The operations marked "flushed" need that register empty, as it is after
/// FinishNALU or FlushPendingBits. Misuse raises BitstreamException; discard the builder then.
class H26xBitstreamBuilder
{
public:
    /// With `emulationPrevention`, the bytes between BeginNALU and FinishNALU are escaped.
    explicit H26xBitstreamBuilder(bool emulationPrevention);

    /// Back to the state after construction.
    void Reset();

    void AppendBit(bool bit) { AppendU64(bit ? 1 : 0, 1); }

    /// The low `count` bits of the value; `count` is at most 64.
    void AppendU64(uint64_t value, size_t count);

    /// ue(v) and se(v), ITU-T H.264 9.1. UINT32_MAX and INT32_MIN have no code and raise.
    void AppendUEGolomb(uint32_t value);
    void AppendSEGolomb(int32_t value);

    /// 00 00 00 01, never escaped: it ends a unit that brought its own trailing bits. Flushed.
    void AppendAnnexBStartCode();

    /// The bytes as they are, without escaping. Flushed.
    void AppendNALU(std::span<const uint8_t> bytes);

    /// One byte straight into the buffer, ahead of any pending bits and without escaping.
    void AppendByte(uint8_t byte);

    /// Writes an H.264 NAL unit header. Flushed.
    void BeginNALU(int32_t nal_unit_type, int32_t nal_ref_idc);

    /// Writes an HEVC NAL unit header for the base layer and the lowest sub-layer. Flushed.
    void BeginNALU(int32_t nal_unit_type);

    /// Writes rbsp_trailing_bits() and flushes.
    void FinishNALU();

    /// Both move the pending bits to the buffer. A last partial byte is filled with zeros, except where
    /// bytes are being escaped: there it raises.
    void FlushPendingBits() { FlushReg(); }
    void FlushReg();

    /// Closes a unit whose payload ends in two zero bytes with an escape, where bytes are being escaped. Flushed.
    void EscapeTrailingZeros();

    /// The bits that have reached the buffer, without the filling of its last byte.
    size_t BitsInBuffer() const { return m_bitsInBuffer; }

    /// Whether the bits written so far, pending ones included, end on a byte boundary.
    bool IsByteAligned() const { return m_freeBits % 8 == 0; }

    /// The output, valid until the next write. Flushed.
    size_t BytesInBuffer() const;
    const uint8_t* data() const;
    std::span<const uint8_t> GetBytes() const { return {data(), BytesInBuffer()}; }

private:
    static constexpr size_t REGISTER_BITS = 64;

    void RequireFlushed() const;
    bool EndsInTwoZeros() const;
    void AppendEscapedByte(uint8_t byte);

    bool m_emulationPrevention;
    bool m_insideNALU = false;
    size_t m_freeBits = REGISTER_BITS;
    uint64_t m_register = 0; ///< new bits enter at the low end
    size_t m_bytesInBuffer = 0;
    size_t m_bitsInBuffer = 0;
    std::vector<uint8_t> m_buffer;
};

} // namespace Ostrel::Proc::CodecParsers
