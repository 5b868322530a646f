// Field values between scene files, components and the runner's output, driven by the kinds'
// field lists (host/Fields.h): reading a JSON value into a member with its type checked, copying
// a member from one component to another with references into the copied tree remapped, and
// writing a member as JSON for dumps.
#pragma once

#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/json/JsonValue.h"
#include "host/Fields.h"
#include "host/Registry.h"

namespace engine {

class Engine;

// A fault in a scene or template, already formatted as "path:line:column: reason".
class LoadError : public std::runtime_error {
 public:
  explicit LoadError(const std::string& message) : std::runtime_error(message) {}
};

// What a value in a file may refer to; the scene loader supplies it.
class ReferenceResolver {
 public:
  virtual ~ReferenceResolver() = default;
  // "path:line:column: reason" for a fault at that place in the file being read.
  virtual std::string where(json::Position position, std::string_view reason) const = 0;
  // "#id" → the object with that id in the same file; none when there is no such id.
  virtual host::Object object(std::string_view id) const = 0;
  // "@Name" → the template, loaded on first use (throws LoadError from the template's file).
  virtual host::Template templateNamed(std::string_view name, json::Position position) = 0;
  // "asset:path" → throws LoadError when the file does not exist or leaves the assets folder.
  virtual void checkAsset(std::string_view path, json::Position position) const = 0;

  [[noreturn]] void fail(json::Position position, std::string_view reason) const {
    throw LoadError(where(position, reason));
  }
};

// Reads `value` into the member at `address` of type `type`; throws LoadError on a mismatch.
void readValue(const host::FieldType& type, void* address, const json::Value& value,
               ReferenceResolver& resolver);

// Maps objects and components of a copied tree (by slot) to their copies.
struct CopyRemap {
  std::unordered_map<std::uint32_t, host::Object> objects;
  std::unordered_map<std::uint32_t, host::ComponentHandle> components;
};
void copyValue(const host::FieldType& type, void* to, const void* from, const CopyRemap& remap);

nlohmann::json toJson(const host::FieldType& type, const void* address);

// Handler arguments from a JSON array, checked against the handler's parameters. On a mismatch,
// false and a reason ("argument 1 must be a whole number").
bool readHandlerArgs(const host::HandlerDesc& handler, std::span<const json::Value> args,
                     std::vector<host::HandlerArg>& out, std::string& reason);

const char* valueKindName(host::ValueKind kind);

// Whether a number read from a file fits a float: beyond ±3.4e38 it would become an infinity.
bool fitsFloat(double number);
// The words a number that does not fit is refused with: "<what> is 1e+308, more than a float
// holds".
std::string floatOverflow(std::string_view what, double number);

}  // namespace engine
