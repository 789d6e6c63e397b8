#pragma once

#include "Host/Core/Exception.h"
#include "Host/Proc/DataPacket.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <source_location>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace Ostrel::Fuzz {

using Input = std::span<const uint8_t>;

/// Runs the action, and tells whether it got through. Any exception but the documented one is a find.
template <class Documented, class Action>
bool Tolerate(Action&& action)
{
    try
    {
        action();
        return true;
    }
    catch (const Documented&)
    {
        return false;
    }
}

/// A broken promise is a find.
inline void Expect(bool condition, std::source_location where = std::source_location::current())
{
    if (condition)
        return;
    std::fprintf(stderr, "%s:%u: expectation failed\n", where.file_name(), where.line());
    std::abort();
}

inline boost::intrusive_ptr<Proc::IDataPacket> MakePacket(Input payload, MediaType type, bool keyFrame)
{
    Proc::PacketPtr packet = Proc::CreatePacket(payload.size());
    std::ranges::copy(payload, packet->data);
    packet->flags = keyFrame ? AV_PKT_FLAG_KEY : 0;
    return Proc::DataPacketFF::Create(std::move(packet), type, 0, 0, 1);
}

} // namespace Ostrel::Fuzz
