// Anchors the engine contract's vtables in one object file.
#include "transfer/engine_io.h"
