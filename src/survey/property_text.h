#pragma once
// The one line of text that a survey stores for a WMI property of one instance.
#include <cstdint>
#include <string>
#include <string_view>

#include "survey/wmi.h"
#include "text/datetime.h"

namespace tallix {

// What a property without a value (or of a type that has no text) gives.
inline constexpr std::string_view kEmptyMarker = "emply";

// Reads the value first and the type only when the value is not null. A value that
// cannot be converted throws EVariantError, which ends the class being surveyed.
std::string PropertyText(const wmi::Property& property,
                         const LocaleFormats& formats = UserLocale());
std::string PropertyText(const wmi::Variant& value, int32_t cimType,
                         const LocaleFormats& formats = UserLocale());

}  // namespace tallix
