/*
 * Treats the name "-" as standard input and leaves the reading itself to the platform's shared
 * reader.
 */
#include "apps/quorvel/Input.h"

#include "platform/rtl/Streams.h"

namespace quorvel {

bool IsStandardInput(const std::string& file) { return file == "-"; }

std::string InputName(const std::string& file) { return IsStandardInput(file) ? "(standard input)" : file; }

std::string ReadInput(const std::string& file) { return qv::ReadInputBytes(file); }

}  // namespace quorvel
