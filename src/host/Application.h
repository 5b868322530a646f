// The application as a whole: which build this is, what kind of run it is, where its streaming
// files live, leaving the game for a web page, watching the level's recording, and quitting. (The
// target frame rate is in host/Screen.h.)
#pragma once

#include <string>
#include <string_view>

namespace host::application {

// Any time. The build's version text, such as "0.1.0".
std::string_view version();
// Any time. Asks the program to end once the current frame is over: the game closes its window;
// tarnquil-sim stops before its remaining frames and still writes its dump. No effect without a
// running engine.
void quit();
// Any time. Asks the program to show the recording of the level that runs, up to the frame
// that asks, once that frame is over: the desktop game plays it at its game-time pace in a
// window of its own and goes on where it was when the watching ends. tarnquil-sim, and a
// recording being watched, have nothing to show and only say so in the log. No effect without a
// running engine.
void watchReplay();
// Any time. Whether the game should behave as on a touch device (--mobile); false without a
// running engine.
bool isMobilePlatform();
// Any time. Whether this is a development run (--dev), where development-only behaviour is on;
// false without a running engine.
bool isDevelopmentRun();
// Any time. The absolute path of the streaming-assets folder (the assets folder's "streaming"),
// without a trailing separator; the folder need not exist. Empty without a running engine.
std::string streamingAssetsPath();
// Any time. Opens an http:// or https:// address in the user's browser, started without a
// shell; true once the opener has started (not when the page has loaded). Any other address,
// or one with spaces, control characters or user names in it, is refused with a log line and
// false.
bool openUrl(std::string_view url);

}  // namespace host::application
