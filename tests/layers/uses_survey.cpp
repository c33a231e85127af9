// Compiles only for a target that links the survey layer.
#include "survey/wmi.h"

bool AVariantIsEmptyAtFirst() { return tallix::wmi::Variant().type == tallix::wmi::VarType::Empty; }
