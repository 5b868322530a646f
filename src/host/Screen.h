// The screen, the cursor and the frame rate. In a window these act on it at once (a new size
// or full-screen state may take the window system a frame to follow); headless they keep the
// values that were set and report a fixed set of modes, so game code behaves the same.
#pragma once

#include <string_view>
#include <vector>

namespace host::screen {

struct Resolution {
  int width = 0;        // pixels
  int height = 0;       // pixels
  int refreshRate = 0;  // Hz, 0 when unknown
  friend bool operator==(const Resolution&, const Resolution&) = default;
};

// Any time. The size of the area the game draws into, in pixels.
int width();
int height();
// Any time. The display's current mode (the desktop's, not the window's size).
Resolution currentResolution();
// Any time. The modes the display offers, smallest first, each size and rate once.
std::vector<Resolution> resolutions();

bool fullScreen();
// Any time. Full screen at the desktop's mode, or back into a window of the last size.
void setFullScreen(bool fullScreen);
// Any time. A window (or full-screen mode) of this size; sizes below 1 are ignored, with a log
// line.
void setResolution(int width, int height, bool fullScreen);

// Any time. Saves the next drawn frame, once it is drawn, as a PNG file. A bare name or
// relative path is put in the game's screenshot folder (the user's data folder /
// "screenshots"). False, with a log line, when nothing is drawn (headless) or the name is
// empty.
bool captureScreenshot(std::string_view fileName);

}  // namespace host::screen

namespace host::cursor {

// Any time. A locked cursor stays in the window and the mouse reports only motion; a hidden
// one is not drawn. The cursor starts unlocked and visible.
void setLocked(bool locked);
bool locked();
void setVisible(bool visible);
bool visible();

}  // namespace host::cursor

namespace host::application {

// Any time. Frames per second the game aims at (60 until set); 0 or less: as fast as it can.
void setTargetFrameRate(int framesPerSecond);
int targetFrameRate();

}  // namespace host::application
