#include "ini/scheme_import.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "ini/ini_api.h"
#include "ini/str_to_int.h"
#include "model/catalogue.h"

namespace tallix {

namespace {

constexpr std::string_view kUnitSection = "TAdminUnit";

bool IsUnitType(const std::string& type) {
  return type == "tClient" || type == "tServer" || type == "tCustom";
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The unit number of a section named as the profile reader would match "TAdminUnit<n>" (Latin
// names match in any case; blanks around a name do not count); none for other sections.
std::optional<int32_t> UnitNumber(std::string_view name) {
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  if (name.size() <= kUnitSection.size() || name.size() > kUnitSection.size() + 10)
    return std::nullopt;
  for (size_t i = 0; i < kUnitSection.size(); ++i)
    if (AsciiLower(name[i]) != AsciiLower(kUnitSection[i])) return std::nullopt;
  const std::string_view digits = name.substr(kUnitSection.size());
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;  // "TAdminUnit01" is no unit
  int64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(n);
}

}  // namespace

SchemeContent ReadScheme(ProfileReader& reader, const std::string& fileName) {
  // A file name typed wrong would otherwise read as a scheme without units and empty the tree.
  if (!reader.Exists(fileName))
    throw ESchemeError(Format("Файл схемы не найден:\n\r%s", {fileName}));
  IniAPI ini(reader);
  ini.IniFileName = fileName;
  ini.IniSection = "main";
  if (reader.ReadString(fileName, ini.IniSection, "count").empty())
    throw ESchemeError(
        Format("Файл не похож на схему Hopvane: в разделе [main] нет числа узлов (count):\n\r%s",
               {fileName}));
  const int32_t count = StrToInt(ini.ReadIniString("count"));

  // Units 0 to count - 1, but only those with a section of their own: a unit without one
  // reads its type as "0" and is skipped anyway, and a huge count must not mean a huge loop.
  std::vector<int32_t> numbers;
  for (const std::string& name : reader.SectionNames(fileName)) {
    const auto n = UnitNumber(name);
    if (n && *n < count) numbers.push_back(*n);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());

  SchemeContent content;
  content.count = count;
  for (int32_t n : numbers) {
    ini.IniSection = std::string(kUnitSection) + std::to_string(n);
    SchemeUnit unit;
    unit.host = ini.ReadIniString("Host");
    unit.caption = ini.ReadIniString("Caption");
    if (IsUnitType(ini.ReadIniString("UnitType"))) content.units.push_back(std::move(unit));
  }
  return content;
}

PreparedScheme PrepareSchemeImport(ProfileReader& reader, const std::string& fileName,
                                   const std::string& catalogueFile) {
  PreparedScheme scheme;
  SchemeContent content = ReadScheme(reader, fileName);
  scheme.fileName = fileName;
  scheme.count = content.count;
  scheme.units = std::move(content.units);
  // Read once, before any old host goes (LoadPropertyList's own message).
  if (!scheme.units.empty()) scheme.catalogue = ReadCatalogue(catalogueFile);
  return scheme;
}

void ReplaceHosts(TTallix& root, const PreparedScheme& scheme) {
  root.Clear();
  for (const SchemeUnit& unit : scheme.units)
    AddCatalogueHost(root, {unit.host, unit.caption, "", false}, scheme.catalogue);
}

std::string WhyImportEmptiesTheTree(const TTallix& root, const PreparedScheme& scheme) {
  if (!scheme.units.empty() || root.ChildCount() == 0) return {};
  const std::string loss = "импорт удалил бы все компьютеры дерева (" +
                           std::to_string(root.ChildCount()) + ") и не добавил бы ни одного";
  if (scheme.count <= 0)
    return Format("В файле схемы число узлов (count) равно %s: %s:\n\r%s",
                  {std::to_string(scheme.count), loss, scheme.fileName});
  return Format("В файле схемы нет ни одного узла типа tClient, tServer или tCustom: %s:\n\r%s",
                {loss, scheme.fileName});
}

size_t ImportScheme(TTallix& root, ProfileReader& reader, const std::string& fileName,
                    const std::string& catalogueFile, EmptyScheme empty) {
  const PreparedScheme scheme = PrepareSchemeImport(reader, fileName, catalogueFile);
  if (empty == EmptyScheme::Refuse) {
    const std::string why = WhyImportEmptiesTheTree(root, scheme);
    if (!why.empty()) throw EEmptySchemeError(why);
  }
  ReplaceHosts(root, scheme);
  return scheme.units.size();
}

}  // namespace tallix
