// The desktop window: an SDL window with an OpenGL 3.3 core context, and the display behind
// host::screen and host::cursor while it is open. Vsync stays off; the game paces its frames
// itself to the target frame rate, so a slow-time frame costs what a normal one does.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Display.h"

namespace engine {

struct WindowOptions {
  std::string title = "Tarnquil";
  int width = 1280;  // pixels
  int height = 720;
  bool fullScreen = false;
  bool hidden = false;  // tests draw without showing a window
};

class GlRenderer;

class Window : public Display {
 public:
  // Whether there is a display to open a window on. SDL falls back to an offscreen driver when
  // there is none, so the game asks first: an X11 or Wayland display, or a video driver named
  // in SDL_VIDEODRIVER.
  static bool displayAvailable();

  // The window with its GL context made current, or nullptr with the reason.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
  ~Window() override;

  // Shows the frame drawn into the back buffer.
  void swap();
  // Keeps the window's size in step after SDL reports a change.
  void handleEvent(const SDL_Event& event);
  SDL_Window* sdlWindow() const { return window_; }

  // Screenshots queued for the next drawn frame; the renderer takes them.
  std::vector<std::filesystem::path> takeScreenshotRequests();

  // Display.
  glm::ivec2 drawableSize() const override;
  host::screen::Resolution currentMode() const override;
  std::vector<host::screen::Resolution> modes() const override;
  bool fullScreen() const override;
  void setFullScreen(bool fullScreen) override;
  void setResolution(int width, int height, bool fullScreen) override;
  void setCursorLocked(bool locked) override;
  bool cursorLocked() const override { return cursorLocked_; }
  void setCursorVisible(bool visible) override;
  bool cursorVisible() const override { return cursorVisible_; }
  bool captureScreenshot(const std::filesystem::path& file) override;

 private:
  Window() = default;
  int displayIndex() const;

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool videoStarted_ = false;
  glm::ivec2 windowedSize_{1280, 720};
  bool cursorLocked_ = false;
  bool cursorVisible_ = true;
  std::vector<std::filesystem::path> screenshots_;
};

}  // namespace engine
