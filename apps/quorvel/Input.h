// What a command reads: a file named on the command line, or standard
// input when the name is "-".  Both are refused past the size every reader
// of the program caps its input at, and a name that is no regular file
// (a folder, a device, a pipe) is refused with a message that says so;
// the program's one reader of files and standard input does both.
#pragma once

#include <string>

namespace quorvel {

// The bytes of FILE, or of standard input for "-"; raises qv::Exception
// naming the file.
std::string ReadInput(const std::string& file);

// The name messages use for FILE: "(standard input)" for "-".
std::string InputName(const std::string& file);

bool IsStandardInput(const std::string& file);

}  // namespace quorvel
