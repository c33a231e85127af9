#pragma once
// The texts a survey's progress is shown with, the same in the window's label and on
// tallixctl's console: one place, so that the two never drift apart.
#include <cstdint>
#include <string>

#include "model/tallix.h"

namespace tallix {

inline constexpr const char* kPreparingText = "Подготовка к поиску...";
inline constexpr const char* kFinishedText = "Поиск завершен";
inline constexpr const char* kStoppedText = "Поиск прерван";

// "Соединение к " and the host's caption.
std::string ConnectText(const THost& host);
// "5 из 12: host -> class -> value", the captions.
std::string ValueText(const THost& host, const TItem& item, const TValue& value, int32_t valIndex,
                      int32_t valCount);
// "Отключение от " and the host's caption.
std::string DisconnectText(const THost& host);
// A class given up at its deadline, by captions.
std::string ClassGivenUpText(const THost& host, const TItem& item, int32_t seconds);
// The same for a log: "HOST/CLASS: timed out after S s", by the names the tree keeps.
std::string ClassGivenUpLogText(const THost& host, const TItem& item, int32_t seconds);

}  // namespace tallix
