// The keyboard and mouse as SDL reports them, turned into engine::Input feeds. Keys go by
// scancode (the key's place on the keyboard, not its letter), so the movement keys stay in place
// on every layout. Auto-repeated key-downs are dropped: a held key is one press. When the window
// loses focus the key-ups will never arrive, so everything the devices hold is let go.
#pragma once

#include <SDL.h>

#include "engine/input/Input.h"
#include "host/Key.h"

namespace engine {

// The key at this scancode; Key::None for one the game has no Key for.
host::Key keyFromScancode(SDL_Scancode scancode);

// Feeds one event to the input as InputSource::Device: key down/up (the keypad's Enter as
// Return), mouse button down/up, mouse motion (relative motion, +y up, and the pointer
// position), touches and the loss of window focus. The window's size (window coordinates, as SDL
// reports mouse positions) turns SDL's top-left origin into the bottom-left one and touches' shares
// into pixels. Mouse events SDL makes up from touches are dropped. Returns false, feeding nothing,
// for events that are not input.
bool feedSdlEvent(const SDL_Event& event, Input& input, int windowHeight, int windowWidth = 0);

}  // namespace engine
