#pragma once
// Conversions of WMI values by the platform's variant rules, which the value texts rely on:
// integers to a 32-bit signed integer with an overflow check, strings parsed as numbers
// and Booleans, reals in the general 15-digit format with the user's decimal separator.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"
#include "survey/wmi.h"
#include "text/datetime.h"
#include "text/number_text.h"

namespace tallix {

// "Could not convert variant of type (String) into type (Integer)",
// "Overflow while converting variant of type (Int64) into type (Integer)".
TALLIX_EXCEPTION(EVariantError, Exception);

// The platform's name of the value's type, as conversion messages show it.
std::string VarTypeName(const wmi::Variant& v);

// Empty is 0, Boolean true is -1, reals round half to even, strings are decimal texts with
// an optional sign and blanks around them.
int32_t VarToInt32(const wmi::Variant& v);
// Strings are read with the user's decimal separator (a point is accepted as well).
double VarToReal(const wmi::Variant& v, const LocaleFormats& formats = UserLocale());
// Numbers are true when non-zero; strings are "True"/"False" in any case, or numbers.
bool VarToBool(const wmi::Variant& v, const LocaleFormats& formats = UserLocale());
// Integers in decimal, Booleans "True"/"False", reals as FloatToStr, dates as DateTimeToStr.
std::string VarToStr(const wmi::Variant& v, const LocaleFormats& formats = UserLocale());

}  // namespace tallix
