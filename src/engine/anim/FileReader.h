// Reading the animator's JSON files (controllers, clip files): one fault ends the read with
// "path:line:column: reason", the way scenes are refused.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/json/JsonDocument.h"

namespace engine::anim {

class FileFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FileReader {
 public:
  explicit FileReader(std::string path) : path_(std::move(path)) {}

  // The file's root; throws FileFault when it cannot be read or parsed.
  json::Value load(const std::filesystem::path& file) const;

  [[noreturn]] void fail(json::Position position, std::string_view reason) const;
  [[noreturn]] void fail(const json::Value& value, std::string_view reason) const {
    fail(value.position(), reason);
  }

  // Refuses a key of `object` that is not in `known` ("unknown key "x" in a state (expected
  // name, clip, speed or loop)").
  void onlyKeys(const json::Value& object, std::string_view what,
                std::initializer_list<std::string_view> known) const;
  const json::Value& object(const json::Value& value, std::string_view what) const;
  std::string string(const json::Value& value, std::string_view what) const;
  float number(const json::Value& value, std::string_view what) const;
  int integer(const json::Value& value, std::string_view what) const;
  bool boolean(const json::Value& value, std::string_view what) const;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace engine::anim
