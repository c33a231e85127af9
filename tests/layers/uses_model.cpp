// Compiles only for a target that links the model layer.
#include "model/container.h"

int ChildrenOfAnEmptyContainer() { return tallix::TContainer().ChildCount(); }
