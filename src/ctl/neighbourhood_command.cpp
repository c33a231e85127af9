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
#include "platform/system_message.h"

namespace tallix {

namespace {

// A field of a line: tabs and line breaks inside it would split the line.
std::string Field(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return out;
}

// The system's reason and its code: a script can test the number, a reader the words.
std::string SystemReason(DWORD code) {
  std::string text = platform::SystemMessage(code);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text.empty() ? "ошибка " + std::to_string(code)
                      : text + " (ошибка " + std::to_string(code) + ")";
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
                   "\": " + SystemReason(f.Code));
      });
  stop.Remove();
  // No network at all is an empty neighbourhood; any other refusal of the top is a failure,
  // so that an empty answer is never taken for an empty network.
  if (top != NO_ERROR && top != ERROR_NO_NETWORK)
    throw Exception("сетевое окружение не удалось просмотреть: " + SystemReason(top));
  return 0;
}

}  // namespace tallix
