// References that scenes and templates fill in: components (host::Ref<T>), templates and assets.
// Like objects they are handles: an empty or stale reference reads as null, and dereferencing it
// throws host::MissingReference, ending the current call only.
#pragma once

#include <cstdint>
#include <string>

#include "host/Errors.h"
#include "host/Object.h"

namespace host {

class Component;

struct ComponentHandle {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;  // 0: empty
};

namespace detail {
// The live component a handle names, or nullptr once it (or its object) has been removed.
Component* resolveComponent(ComponentHandle handle);
ComponentHandle handleOf(const Component& component);
[[noreturn]] void throwMissing(const char* what);
}  // namespace detail

class RefBase {
 public:
  ComponentHandle handle;
  Component* getBase() const { return detail::resolveComponent(handle); }
};

// A reference to a component of kind T (or a kind derived from it).
template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(T* component) {
    if (component) handle = detail::handleOf(*component);
  }
  Ref(T& component) { handle = detail::handleOf(component); }

  // nullptr when empty or removed.
  T* get() const { return static_cast<T*>(getBase()); }
  // Throws MissingReference when empty or removed.
  T& operator*() const {
    T* component = get();
    if (!component) detail::throwMissing("component reference");
    return *component;
  }
  T* operator->() const { return &**this; }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
};

// An object template ("@Name" in a scene): a hidden prototype that copies are made from.
class Template {
 public:
  Template() = default;
  explicit Template(Object prototype) : prototype_(prototype) {}
  // The prototype's root object; none for an empty reference.
  Object prototype() const { return prototype_; }
  explicit operator bool() const { return prototype_.alive(); }
  // Throws MissingReference for an empty reference.
  const std::string& name() const;
  friend bool operator==(const Template& a, const Template& b) {
    return a.prototype_ == b.prototype_;
  }

 private:
  Object prototype_;
};

// A file under the assets folder ("asset:path" in a scene): a picture, sound, material or mesh.
// The services that use it resolve the path; the scene loader checks that the file exists.
class Asset {
 public:
  Asset() = default;
  explicit Asset(std::string path) : path_(std::move(path)) {}
  // Relative to the assets folder; empty for an empty reference.
  const std::string& path() const { return path_; }
  bool empty() const { return path_.empty(); }
  explicit operator bool() const { return !path_.empty(); }
  friend bool operator==(const Asset&, const Asset&) = default;

 private:
  std::string path_;
};

}  // namespace host
