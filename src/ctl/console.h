#pragma once
// Console output: UTF-8 bytes as they are (fwrite), on Windows too.
#include <cstdio>
#include <string_view>

namespace tallix {

void WriteText(std::FILE* stream, std::string_view utf8);
// "tallixctl: " and the message on stderr; message-box line breaks (LF CR) become one LF.
void PrintError(std::string_view message);

}  // namespace tallix
