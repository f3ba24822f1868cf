// The class factory of the add-in object. A factory is made with reference
// count 0 and freed by its last Release; it does not keep the library loaded.
#pragma once

#include "addin_com.h"

// Null when out of memory.
IClassFactory* NewAddinFactory(void);
// Frees a factory that never got a reference.
void FreeAddinFactory(IClassFactory* factory);
