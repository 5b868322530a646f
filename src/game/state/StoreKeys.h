// The keys of the settings store, in one table: what the game keeps between runs. Each key is
// always used with one value type, which its constant carries (StoreKey<int> or
// StoreKey<float>), and read() / write() below take only the matching type. Every read names
// its own default; the defaults that are fixed numbers are here beside their key, named after
// the read that uses them. The crosshair measures default to the current game-wide values
// (Crosshair::gap …), so they have no constant.
#pragma once

#include <string>
#include <string_view>

#include "host/Store.h"

namespace game::storekeys {

template <class T>
struct StoreKey {
  std::string_view text;
};

// Look sensitivity, copied to and from PlayerMotor::mouseSensitivity. Written every frame by
// the settings menu.
inline constexpr StoreKey<float> kMouseSensitivity{"qvtarnquilmousesensitivity"};
inline constexpr float kMouseSensitivityAtPlayerCreation = 10.0f;
inline constexpr float kMouseSensitivityAtMenuCreation = 1.5f;  // the slider's start
inline constexpr float kMouseSensitivityInMenuLabel = 10.0f;

// Master audio volume 0..1. Written every frame by the settings menu.
inline constexpr StoreKey<float> kAudioVolume{"qvtarnquilaudiovolume"};
inline constexpr float kAudioVolumeAtMenuCreation = 0.25f;

// Camera view distance in world units. Read by the settings menu; nothing writes it.
inline constexpr StoreKey<int> kDrawDistance{"qvtarnquildrawdistance"};
inline constexpr int kDrawDistanceAtMenuCreation = 125;

// Crosshair measures in pixels (gap 0 or more, size and thickness 1 or more), written by the
// crosshair generator's setters.
inline constexpr StoreKey<int> kCrosshairGap{"qvtarnquilcrosshairgap"};
inline constexpr StoreKey<int> kCrosshairSize{"qvtarnquilcrosshairsize"};
inline constexpr StoreKey<int> kCrosshairThickness{"qvtarnquilcrosshairthickness"};

// Index of the chosen screen resolution; written by the menu, never read back.
inline constexpr StoreKey<int> kResoid{"qvtarnquilresoid"};

// Rank, experience towards the next rank and total kills, written by every rank-up.
inline constexpr StoreKey<int> kRank{"RANK"};
inline constexpr int kRankDefault = 1;
inline constexpr StoreKey<float> kXp{"XP"};
inline constexpr float kXpDefault = 0.0f;
inline constexpr StoreKey<int> kKills{"KILLS"};
inline constexpr int kKillsDefault = 0;

// The chosen starting item (0: none) and visual effect.
inline constexpr StoreKey<int> kStartingItem{"StartingItem"};
inline constexpr int kStartingItemDefault = 0;
inline constexpr StoreKey<int> kEffect{"Effect"};
inline constexpr int kEffectDefault = 0;

// The skin chosen for a weapon, an int: "gunskin" followed by the weapon id in decimal without
// leading zeros ("gunskin0", "gunskin12"). The chooser and the skin components build it alike.
inline constexpr std::string_view kGunskinPrefix = "gunskin";
inline constexpr int kGunskinDefault = 0;
std::string gunskin(int weaponId);

// Reads and writes of the typed keys; the default is returned while the key holds no value.
inline int read(StoreKey<int> key, int defaultValue) {
  return host::store::readInt(key.text, defaultValue);
}
inline float read(StoreKey<float> key, float defaultValue) {
  return host::store::readFloat(key.text, defaultValue);
}
inline void write(StoreKey<int> key, int value) { host::store::writeInt(key.text, value); }
inline void write(StoreKey<float> key, float value) { host::store::writeFloat(key.text, value); }

}  // namespace game::storekeys
