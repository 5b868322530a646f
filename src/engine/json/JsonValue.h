// A parsed JSON value that remembers where it was written. Scene, template and input-script
// loaders report every fault as path:line:column, so each value, and each object key, keeps the
// position of its first character: 1-based, with columns counted in UTF-8 code points as an
// editor shows them. A Value owns its children outright (moving one moves a few pointers, copying
// one copies the whole tree), keeps object members in file order, and never changes once the
// parser (JsonDocument.h) has built it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine::json {

struct Position {
  int line = 0;    // 1-based; 0 means "no position" (a file that could not be read at all)
  int column = 0;  // 1-based, in code points; a tab is one column
  bool operator==(const Position&) const = default;
};

struct Member;

class Value {
 public:
  // The order matches the storage variant's alternatives.
  enum class Type { Null, Bool, Number, String, Array, Object };

  // A null with no position; the parser makes every other kind.
  Value() = default;

  Type type() const { return static_cast<Type>(data_.index()); }
  // Where the value's first character is ('{', '"', the '-' or first digit of a number …).
  Position position() const { return position_; }

  bool isNull() const { return type() == Type::Null; }
  bool isBool() const { return type() == Type::Bool; }
  bool isNumber() const { return type() == Type::Number; }
  bool isString() const { return type() == Type::String; }
  bool isArray() const { return type() == Type::Array; }
  bool isObject() const { return type() == Type::Object; }

  // Callers check the type first; on a value of another type these give false, 0, an empty
  // string or an empty list rather than failing.
  bool asBool() const;
  double asNumber() const;
  const std::string& asString() const;
  std::span<const Value> items() const;
  std::span<const Member> members() const;

  // True when the number as written has no fraction and fits int64, judged on the text rather
  // than the double: "3.0", "1e2" and "150e-1" count, "1.5" and "1e19" do not.
  bool isIntegral() const;
  // The exact value when isIntegral() (even beyond 2^53, where asNumber() rounds), else 0.
  std::int64_t asInteger() const;

  // The member's value, or nullptr when this is not an object or has no such key.
  const Value* find(std::string_view key) const;

  // For messages: "null", "a boolean", "a number", "a string", "an array", "an object".
  std::string_view typeName() const { return typeName(type()); }
  static std::string_view typeName(Type type);

 private:
  friend class Parser;

  struct Number {
    double value = 0;
    std::int64_t integer = 0;
    bool integral = false;
  };
  using Storage = std::variant<std::monostate, bool, Number, std::string, std::vector<Value>,
                               std::vector<Member>>;

  Storage data_;
  Position position_;
};

struct Member {
  std::string key;
  Position keyPosition;  // the key's opening quote
  Value value;
};

}  // namespace engine::json
