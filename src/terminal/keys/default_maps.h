// The key maps built into the programs, one per terminal kind, used when a session names
// no .kbd file and offered by the remapper's New File.
#pragma once
#include "terminal/keys/key_map.h"

namespace telvora::terminal::keys {

enum class BuiltInMap { None, Ansi, Vt52, Vt102, Vidtex };

KeyMap builtInMap(BuiltInMap which);

// The map for a session's `emulation` index (0 Ansi, 1 Ansi-BBS, 2 None, 3 Vidtex,
// 4 VT-102, 5 VT-52); an index out of range gets the Ansi map.
BuiltInMap builtInMapForEmulation(int emulation);

} // namespace telvora::terminal::keys
