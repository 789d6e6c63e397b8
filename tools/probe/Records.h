#pragma once

// The plug-in's answers as JSON. The text for people is made from these records too.

#include "Host/Proc/Parser.h"

#include <nlohmann/json.hpp>

namespace Ostrel::Probe {

using Json = nlohmann::ordered_json;

/// Every value of the description.
Json FileRecord(const Conf::IFormatFile& file);
Json StreamRecord(uint32_t index, MediaType type, const Conf::IFormatCodec& codec);

/// The file's record with the duration, the main stream and the records of all streams.
Json InputRecord(Proc::IParser& parser);

Json PacketRecord(Proc::IDataPacket& packet);

/// The message, the error code and the file.
Json FailureRecord(const std::exception& failure);

/// On one line unless an indent is given. Bytes that are no UTF-8 become U+FFFD.
std::string Serialise(const Json& record, int indent = -1);

} // namespace Ostrel::Probe
