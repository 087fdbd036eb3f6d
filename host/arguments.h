#pragma once

#include <string>
#include <vector>

namespace host {

// The command line without the program's path, as UTF-8 texts. An argument that is not valid
// UTF-8 becomes the empty text.
std::vector<std::string> entryArguments(int argc, const char *const *argv);

bool isValidUtf8(const std::string &text);

} // namespace host
