// tallixctl neighbourhood: walks the network neighbourhood as the window's network tab does and
// prints one line a row, in the walk's order: caption, comment, provider, kind ("domain" or
// "server"), separated by tabs. Ctrl+C stops the walk; what was found is printed.
#include <windows.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "ctl/commands.h"
#include "ctl/console.h"
#include "ctl/console_stop.h"
#include "net/neighbourhood_walk.h"
#include "text/utf.h"

namespace tallix {

namespace {

// A field of a line: tabs and line breaks inside it would split the line.
std::string Field(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return out;
}

std::string SystemMessage(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  if (n && text) {
    message = Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), n));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
      message.pop_back();
  }
  if (text) LocalFree(text);
  return message.empty() ? "error " + std::to_string(code)
                         : message + " (error " + std::to_string(code) + ")";
}

}  // namespace

int NeighbourhoodCommand(const Arguments&) {
  ConsoleStop stop;
  std::vector<net::NetFailure> failures;
  const unsigned long top = net::WalkNeighbourhood(
      [](net::NetResource&& r) {
        WriteText(stdout, Field(net::RowCaption(r.Name)) + "\t" + Field(r.Comment) + "\t" +
                              Field(r.Provider) + "\t" + (r.IsDomain ? "domain" : "server") + "\n");
      },
      [&] { return stop.Requested(); },
      [&](const net::NetFailure& f) {
        failures.push_back(f);
        // Named at once, so that a long walk shows where it could not look.
        PrintError("не удалось открыть \"" + Field(net::RowCaption(f.Name)) +
                   "\": " + SystemMessage(f.Code));
      });
  stop.Remove();
  // No network at all is an empty neighbourhood; any other refusal of the top is a failure,
  // so that an empty answer is never taken for an empty network.
  if (top != NO_ERROR && top != ERROR_NO_NETWORK)
    throw Exception("сетевое окружение не удалось просмотреть: " + SystemMessage(top));
  return 0;
}

}  // namespace tallix
