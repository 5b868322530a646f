// The settings store: named int and float values that survive a restart. Every read names the
// default returned while the key holds no value (or holds a value of the other type); every
// write replaces the value and is on disk when the call returns (unless the disk refuses it, see
// below). Keys are case-sensitive.
#pragma once

#include <string_view>

namespace host::store {

// Any time. The default when the key is absent or holds a float.
int readInt(std::string_view key, int defaultValue);
// Any time. The default when the key is absent or holds an int.
float readFloat(std::string_view key, float defaultValue);
// Any time. Writing the value the key already holds costs nothing. A write that cannot reach the
// file (a busy or failing disk) is logged once, read back for the rest of the run and saved by a
// later write or when the game closes; a read-only store says once that changes are not kept.
void writeInt(std::string_view key, int value);
void writeFloat(std::string_view key, float value);

}  // namespace host::store
