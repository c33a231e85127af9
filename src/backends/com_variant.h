#pragma once
// A COM VARIANT as the survey's wmi::Variant: scalars, embedded objects, and
// one-dimensional SAFEARRAYs of these. Other kinds throw EWmiError.
// <windows.h> comes first.
// clang-format off
#include <windows.h>
#include <oleauto.h>
// clang-format on

#include "survey/wmi.h"

namespace tallix::platform {

wmi::Variant FromComVariant(const VARIANT& value);

}  // namespace tallix::platform
