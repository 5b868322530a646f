// Reading JSON text into a Value tree that keeps source positions (JsonValue.h). The reader is
// strict JSON (RFC 8259) because these files are written by hand and a forgiving reader hides
// typos: no comments, no trailing commas, and a key written twice in one object is refused
// rather than letting the second silently win. Escapes, surrogate pairs included, decode to
// UTF-8; raw control characters and malformed UTF-8 in strings are refused; a UTF-8 byte-order
// mark is skipped. Every fault becomes one ParseError pointing at the character to blame (the
// opening quote of an unterminated string, the comma before a closing bracket), never an
// exception. Nesting is limited to kMaxDepth so that hostile input cannot exhaust the stack.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "engine/json/JsonValue.h"
#include "engine/platform/FileBytes.h"

namespace engine::json {

// Arrays and objects nested deeper than this are refused.
inline constexpr int kMaxDepth = 200;

struct ParseError {
  Position position;   // line 0 when the fault has no place in the text (a file not read)
  std::string reason;  // plain words, no position: "unterminated string"
};

// Either the root value or the first error found.
class Document {
 public:
  explicit Document(Value root) : result_(std::move(root)) {}
  explicit Document(ParseError error) : result_(std::move(error)) {}

  bool ok() const { return result_.index() == 0; }
  // The root value; a null Value when !ok().
  const Value& root() const;
  // Moves the root out, for callers that keep the tree longer than the document.
  Value takeRoot() &&;
  // The error; an empty one (line 0, no reason) when ok().
  const ParseError& error() const;

 private:
  std::variant<Value, ParseError> result_;
};

Document parse(std::string_view text);

// Reads the whole file, a file of `kind` (engine::files::kScene …), and parses it. A file that
// cannot be opened or read, is not a regular file or is larger than its kind may be gives an
// error with no position and the reason: "cannot open: No such file or directory".
Document loadFile(const std::filesystem::path& path, const engine::FileKind& kind);

// The one-line form every caller reports faults in: "assets/scenes/1.json:12:5: reason", or
// "path: reason" for a position with line 0.
std::string formatError(const std::string& path, Position position, std::string_view reason);

// `text` in double quotes with quotes, backslashes and control characters escaped as JSON
// writes them, for echoing keys and values from a file into a one-line message.
std::string quote(std::string_view text);

// A number as messages show it, in six significant digits: "0.5", "3e+38", "1e+308".
std::string numberText(double value);

}  // namespace engine::json
