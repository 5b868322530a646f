// Opening a web address in the user's browser. Only a plain http:// or https:// address is
// opened: a scheme, a host name or bracketed IPv6 address, an optional port, and an optional
// path, query and fragment of the characters an address may hold (others percent-encoded). No
// user name (it lets "https://bank.example@elsewhere" pass for a bank's address), no spaces,
// no control or non-ASCII characters. The opener (xdg-open unless a test replaced it) gets the
// address as its one argument through posix_spawnp — never a shell — and the game does not
// wait for it; finished openers are reaped at the next call.
#pragma once

#include <string>
#include <string_view>

namespace engine {

// Whether `url` is such an address; when not, `reason` (if given) says what is wrong with it.
bool isWebAddress(std::string_view url, std::string* reason = nullptr);

// Starts the opener for a valid address: true once it has started. A refused address, an
// opener that cannot start, or opening turned off: false and one log line.
bool openWebAddress(std::string_view url);

// The opener program: a name looked up on PATH or a path with a slash. Empty turns opening off
// (for runs that must not start a browser). "xdg-open" until set.
void setUrlOpener(std::string program);
const std::string& urlOpener();

// Waits until every opener started so far has exited; the game never calls this (a browser may
// stay open), tests do before they look at what their opener recorded.
void waitForUrlOpeners();

}  // namespace engine
