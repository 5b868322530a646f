// The settings store: named int and float values that survive a restart. Every read names the
// default returned while the key holds no value (or holds a value of the other type); every
// write replaces the value and is on disk when the call returns. Keys are case-sensitive.
#pragma once

#include <string_view>

namespace host::store {

// Any time. The default when the key is absent or holds a float.
int readInt(std::string_view key, int defaultValue);
// Any time. The default when the key is absent or holds an int.
float readFloat(std::string_view key, float defaultValue);
// Any time. Writing the value the key already holds costs nothing. A failing disk is logged
// once and the value is still read back for the rest of the run.
void writeInt(std::string_view key, int value);
void writeFloat(std::string_view key, float value);

}  // namespace host::store
