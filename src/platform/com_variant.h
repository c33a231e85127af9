#pragma once
// A COM VARIANT as the survey's wmi::Variant: scalars, embedded objects, and
// one-dimensional SAFEARRAYs of these. Other kinds throw EWmiError.
#include <windows.h>
#include <oleauto.h>

#include "survey/wmi.h"

namespace tallix::platform {

wmi::Variant FromComVariant(const VARIANT& value);

}  // namespace tallix::platform
