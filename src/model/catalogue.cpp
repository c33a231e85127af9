#include "model/catalogue.h"

#include <string_view>
#include <vector>

#include "files/files.h"
#include "files/program_folder.h"
#include "text/cp1251.h"

namespace tallix {

namespace {

// Lines end at CR LF, a lone CR or a lone LF; nothing is trimmed.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

[[noreturn]] void ThrowUnreadable(const std::string& fileName) {
  throw EHostError("Не удается загрузить файл WMI свойств:\n\r" + fileName);
}

}  // namespace

std::string ProgramCatalogueFile() { return ProgramFolder() + kCatalogueFileName; }

void LoadPropertyList(TContainer& container, const std::string& fileName) {
  std::string text;
  if (!ReadWholeFile(fileName, text)) ThrowUnreadable(fileName);
  LoadPropertyListFromText(container, text);
}

namespace {

THost& AppendHost(TTallix& root, const NewHost& spec) {
  auto* host = root.Add<THost>();
  host->Name = spec.name;
  host->Caption = spec.caption;
  host->SetDescription(spec.description);
  host->Enabled = spec.enabled;
  return *host;
}

void GiveClasses(THost& host, const NewHost& spec, std::string_view catalogueText) {
  LoadPropertyListFromText(host, catalogueText);
  if (spec.enabled)
    for (TContainer* item : host.Children()) item->Enabled = true;
}

}  // namespace

THost& AddCatalogueHost(TTallix& root, const NewHost& spec, std::string_view catalogueText) {
  THost& host = AppendHost(root, spec);
  GiveClasses(host, spec, catalogueText);
  return host;
}

THost& AddCatalogueHostFromFile(TTallix& root, const NewHost& spec,
                                const std::string& catalogueFile, std::exception_ptr& failure) {
  THost& host = AppendHost(root, spec);
  failure = nullptr;
  try {
    GiveClasses(host, spec, ReadCatalogue(catalogueFile));
  } catch (...) {
    failure = std::current_exception();
  }
  return host;
}

std::string ReadCatalogue(const std::string& fileName, bool requireClasses) {
  std::string text;
  if (!ReadWholeFile(fileName, text)) ThrowUnreadable(fileName);
  if (requireClasses) {
    if (text.find('\0') != std::string::npos)
      throw EHostError("Файл WMI свойств не текстовый (в нем есть нулевые байты):\n\r" + fileName);
    TItem probe;
    LoadPropertyListFromText(probe, text);
    if (probe.ChildCount() == 0)
      throw EHostError("В файле WMI свойств нет ни одного раздела [класс]:\n\r" + fileName);
  }
  return text;
}

void LoadPropertyListFromText(TContainer& container, std::string_view text) {
  // The grammar works on the file's code page 1251 bytes, one byte a character; names and
  // captions become UTF-8 as they are stored.
  TContainer* current = nullptr;
  std::string_view section;
  for (std::string_view line : SplitLines(text)) {
    if (line.empty()) continue;
    if (line.find('[') != std::string_view::npos) {
      // The line without its first and last character, whatever they are.
      section = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string_view();
      auto* item = container.Add<TItem>();
      item->Name = Cp1251ToUtf8(section);
      item->Caption = item->Name;
      current = item;
      continue;
    }
    if (line.front() == ';' || !current) continue;
    const size_t eq = line.find('=');
    // Without "=" the key is empty and the value is the line without its first character.
    const std::string_view key =
        eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
    const std::string_view value = line.substr(key.size() + 1);
    if (key == section) {
      current->Caption = Cp1251ToUtf8(value);
      continue;
    }
    auto* v = current->Add<TValue>();
    v->Name = Cp1251ToUtf8(key);
    v->Caption = Cp1251ToUtf8(value.empty() ? key : value);
  }
}

}  // namespace tallix
