/*
 * Joins captions, or names for the log line, with fixed words into progress texts, and keeps no
 * state between calls.
 */
#include "survey/survey_progress.h"

namespace tallix {

std::string ConnectText(const THost& host) { return "Соединение к " + host.Caption; }

std::string ValueText(const THost& host, const TItem& item, const TValue& value, int32_t valIndex,
                      int32_t valCount) {
  // The numbers are printed as passed in, with no shift or range check, so the caller chooses
  // where counting starts.
  return std::to_string(valIndex) + " из " + std::to_string(valCount) + ": " + host.Caption +
         " -> " + item.Caption + " -> " + value.Caption;
}

std::string DisconnectText(const THost& host) { return "Отключение от " + host.Caption; }

std::string ClassGivenUpText(const THost& host, const TItem& item, int32_t seconds) {
  return "Нет ответа за " + std::to_string(seconds) + " с, класс пропущен: " + host.Caption +
         " -> " + item.Caption;
}

std::string ClassGivenUpLogText(const THost& host, const TItem& item, int32_t seconds) {
  return host.Name + "/" + item.Name + ": timed out after " + std::to_string(seconds) + " s";
}

}  // namespace tallix
