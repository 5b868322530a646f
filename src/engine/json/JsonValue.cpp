// Accessors of the position-keeping JSON value; the parser that fills it is JsonDocument.cpp.
#include "engine/json/JsonValue.h"

namespace engine::json {

bool Value::asBool() const {
  const bool* flag = std::get_if<bool>(&data_);
  return flag != nullptr && *flag;
}

double Value::asNumber() const {
  const Number* number = std::get_if<Number>(&data_);
  return number != nullptr ? number->value : 0.0;
}

bool Value::isIntegral() const {
  const Number* number = std::get_if<Number>(&data_);
  return number != nullptr && number->integral;
}

std::int64_t Value::asInteger() const {
  const Number* number = std::get_if<Number>(&data_);
  return number != nullptr && number->integral ? number->integer : 0;
}

const std::string& Value::asString() const {
  static const std::string kEmpty;
  const std::string* text = std::get_if<std::string>(&data_);
  return text != nullptr ? *text : kEmpty;
}

std::span<const Value> Value::items() const {
  const auto* items = std::get_if<std::vector<Value>>(&data_);
  return items != nullptr ? std::span<const Value>(*items) : std::span<const Value>();
}

std::span<const Member> Value::members() const {
  const auto* members = std::get_if<std::vector<Member>>(&data_);
  return members != nullptr ? std::span<const Member>(*members) : std::span<const Member>();
}

const Value* Value::find(std::string_view key) const {
  // Linear: the objects in our files have a handful of members, and a map would cost more to
  // build than these lookups do.
  for (const Member& member : members()) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

std::string_view Value::typeName(Type type) {
  switch (type) {
    case Type::Null:
      return "null";
    case Type::Bool:
      return "a boolean";
    case Type::Number:
      return "a number";
    case Type::String:
      return "a string";
    case Type::Array:
      return "an array";
    case Type::Object:
      return "an object";
  }
  return "a value";
}

}  // namespace engine::json
