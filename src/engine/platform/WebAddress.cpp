/*
 * Checks a web address piece by piece and hands an accepted one to an opener program in a separate
 * process. isWebAddress cuts the text into scheme, authority, port and rest, and gives each piece
 * to a small checker; the first failure writes its reason and ends the check. openWebAddress
 * repeats that check itself, so callers need not validate beforehand, then starts the program and
 * remembers its process id. The remembered ids are shared state: each later start sweeps out the
 * finished ones, and waitForUrlOpeners blocks until the list is empty.
 */
#include "engine/platform/WebAddress.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/platform/LogText.h"
#include "host/Log.h"

extern char** environ;

namespace engine {

namespace {

std::string gOpener = "xdg-open";
// An id has to leave this list once it has been waited for, because the system may then give the
// same number to another process.
std::vector<pid_t> gOpeners;  // started and not yet reaped

bool isAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Setting bit 0x20 turns 'H' (0x48) into 'h' (0x68). The trick is exact for letters but also joins
// pairs such as '@' and '`', so compare only against plain words like "http".
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x | 0x20) == (y | 0x20);
         });
}

bool fail(std::string* reason, const char* why) {
  if (reason) *reason = why;
  return false;
}

// A host name: dot-separated labels of letters, digits, '-' and '_'.
bool validHostName(std::string_view host) {
  // 253 characters is the longest name DNS can carry in text form, and 63 below is the longest
  // label.
  if (host.empty() || host.size() > 253) return false;
  std::size_t label = 0;
  for (char c : host) {
    if (c == '.') {
      // An empty label fails here, so "a..b" and ".a" are refused; the return after the loop
      // refuses a trailing dot such as "a." in the same way.
      if (label == 0) return false;
      label = 0;
    } else if (isAlnum(c) || c == '-' || c == '_') {
      if (++label > 63) return false;
    } else {
      return false;
    }
  }
  return label > 0;
}

bool validIpv6(std::string_view inside) {
  if (inside.size() < 2 || inside.find(':') == std::string_view::npos) return false;
  return std::all_of(inside.begin(), inside.end(),
                     [](char c) { return isHex(c) || c == ':' || c == '.'; });
}

bool validPort(std::string_view port) {
  // Five digits at most keeps std::stol within range, so it cannot throw; "99999" gets this far
  // and fails the range test, and "00080" counts as 80.
  if (port.empty() || port.size() > 5) return false;
  if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const long value = std::stol(std::string(port));
  return value >= 1 && value <= 65535;
}

// Path, query and fragment: unreserved characters, sub-delimiters, ':', '@', '/', '?', one '#'
// and percent escapes.
bool validRest(std::string_view rest) {
  bool fragment = false;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    if (isAlnum(c) || std::string_view("-._~!$&'()*+,;=:@/?").find(c) != std::string_view::npos)
      continue;
    if (c == '#' && !fragment) {
      fragment = true;
      continue;
    }
    // Both hex digits must lie inside the text: "%4" at the end fails the bound, while "%41" is
    // accepted and skipped as a unit.
    if (c == '%' && i + 2 < rest.size() && isHex(rest[i + 1]) && isHex(rest[i + 2])) {
      i += 2;
      continue;
    }
    return false;
  }
  return true;
}

void reapFinished() {
  std::erase_if(gOpeners, [](pid_t pid) {
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, WNOHANG);
    // A result of 0 means the process still runs and stays listed. ECHILD means there is no such
    // child left to wait for, so the id is dropped too.
    return got == pid || (got < 0 && errno == ECHILD);
  });
}

}  // namespace

bool isWebAddress(std::string_view url, std::string* reason) {
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos ||
      !(equalsIgnoringCase(url.substr(0, schemeEnd), "http") ||
        equalsIgnoringCase(url.substr(0, schemeEnd), "https")))
    return fail(reason, "only http:// and https:// addresses are opened");
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return fail(reason, "it holds a space or control character");
    if (byte > 0x7f) return fail(reason, "it holds a character outside ASCII (percent-encode it)");
  }
  const std::string_view afterScheme = url.substr(schemeEnd + 3);
  // With no '/', '?' or '#' the search gives npos, and the minimum turns that into the whole
  // remaining length.
  const std::size_t authorityEnd = std::min(afterScheme.find_first_of("/?#"), afterScheme.size());
  const std::string_view authority = afterScheme.substr(0, authorityEnd);
  if (authority.empty()) return fail(reason, "it names no host");
  // Tested before the port is split off; otherwise "user:pw@host" would be cut at its first colon
  // and blamed on the port.
  if (authority.find('@') != std::string_view::npos)
    return fail(reason, "it has a user name before the host");

  std::string_view host = authority;
  std::string_view port;
  bool hasPort = false;
  // Brackets are handled first because an IPv6 address holds colons itself. For "[::1]:8080" the
  // bracket closes at 4, the inside is "::1" and the port is "8080".
  if (authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos || !validIpv6(authority.substr(1, close - 1)))
      return fail(reason, "its host is not a valid IPv6 address");
    host = {};
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return fail(reason, "its host is not a valid IPv6 address");
      port = after.substr(1);
      hasPort = true;
    }
  } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
    hasPort = true;
  }
  if (authority.front() != '[' && !validHostName(host))
    return fail(reason, "its host is not a valid host name");
  // hasPort tells "host:" from "host": the first has an empty port and is refused, the second has
  // none and passes.
  if (hasPort && !validPort(port)) return fail(reason, "its port is not a number from 1 to 65535");
  if (!validRest(afterScheme.substr(authorityEnd)))
    return fail(reason, "its path, query or fragment holds a character an address may not hold");
  return true;
}

bool openWebAddress(std::string_view url) {
  std::string reason;
  if (!isWebAddress(url, &reason)) {
    host::log::warning("not opening the address " + quotedForLog(url) + ": " + reason);
    return false;
  }
  if (gOpener.empty()) {
    host::log::info("not opening the address " + quotedForLog(url) + ": opening addresses is off");
    return false;
  }
  reapFinished();
  std::string program = gOpener;
  std::string argument(url);
  // posix_spawnp takes non-const strings, hence the local copies. The checked argument begins with
  // the scheme's letters, so the program cannot read it as an option.
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  // The error number is the return value here, not errno.
  const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  if (error != 0) {
    host::log::warning("cannot open the address " + quotedForLog(url) + ": " + gOpener +
                       " does not start: " + std::strerror(error));
    return false;
  }
  gOpeners.push_back(pid);
  host::log::info("opening the address " + quotedForLog(url));
  return true;
}

void setUrlOpener(std::string program) { gOpener = std::move(program); }
const std::string& urlOpener() { return gOpener; }

void waitForUrlOpeners() {
  for (pid_t pid : gOpeners) {
    int status = 0;
    // A signal can interrupt the wait, so it is repeated; other errors end it for this id.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  gOpeners.clear();
}

}  // namespace engine
