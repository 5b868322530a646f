#include "engine/replay/StateHash.h"

#include <cstring>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/store/SettingsStore.h"
#include "host/Registry.h"

namespace engine::replay {

namespace {

// FNV-1a, 64 bits.
class Hasher {
 public:
  void bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ p[i]) * 0x100000001b3ull;
  }
  template <class T>
  void plain(const T& v) {
    bytes(&v, sizeof v);
  }
  void text(std::string_view t) {
    plain(t.size());
    bytes(t.data(), t.size());
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ull;
};

// A value of a field type. References (objects, components, templates, assets) name handles
// that differ between processes and hold no state of their own, so they are left out.
void hashValue(Hasher& h, const host::FieldType& type, const void* address) {
  using host::ValueKind;
  switch (type.kind) {
    case ValueKind::Bool:
      h.plain(*static_cast<const bool*>(address));
      break;
    case ValueKind::Int:
      h.plain(*static_cast<const int*>(address));
      break;
    case ValueKind::Float:
      h.plain(*static_cast<const float*>(address));
      break;
    case ValueKind::String:
      h.text(*static_cast<const std::string*>(address));
      break;
    case ValueKind::Vec2:
      h.bytes(address, sizeof(float) * 2);
      break;
    case ValueKind::Vec3:
      h.bytes(address, sizeof(float) * 3);
      break;
    case ValueKind::Vec4:
    case ValueKind::Quat:
      h.bytes(address, sizeof(float) * 4);
      break;
    case ValueKind::Key:
      h.plain(*static_cast<const host::Key*>(address));
      break;
    case ValueKind::Enum:
      h.plain(type.getEnum(address));
      break;
    case ValueKind::Struct:
      for (const host::StructMember& m : *type.members)
        hashValue(h, *m.type, m.address(const_cast<void*>(address)));
      break;
    case ValueKind::List:
    case ValueKind::Array: {
      const std::size_t n = type.count(address);
      h.plain(n);
      for (std::size_t i = 0; i < n; ++i)
        hashValue(h, *type.element, type.at(const_cast<void*>(address), i));
      break;
    }
    case ValueKind::Object:
    case ValueKind::Component:
    case ValueKind::Template:
    case ValueKind::Asset:
    case ValueKind::Handler:
      break;
  }
}

}  // namespace

std::uint64_t stateHash(const Engine& engine) {
  Hasher h;
  for (const host::StateDesc& state : host::registry().states())
    hashValue(h, *state.type, state.address);
  engine.store().forEachEntry([&](std::string_view key, const SettingsStore::Value& value) {
    h.text(key);
    if (const float* f = std::get_if<float>(&value))
      h.plain(*f);
    else
      h.plain(std::get<int>(value));
  });
  // Objects add up in any order: which table slot an object has depends on what the process
  // made and removed before (a level reached from the menu reuses the menu's slots), not on the
  // run. Trees kept across scene loads are left out: a run that starts at a level makes them
  // anew from the level's own copy, where the recorded run brought them from the scene before.
  const ObjectTable& objects = engine.objects();
  std::uint64_t sum = 0;
  for (std::uint32_t i = 0; i < objects.slotCount(); ++i) {
    const ObjectData& data = objects.slot(i);
    if (!data.alive || data.realm != Realm::Scene) continue;
    std::uint32_t root = i;
    while (objects.slot(root).parent != kNoSlot) root = objects.slot(root).parent;
    if (objects.slot(root).keepAcrossLoads) continue;
    Hasher one;
    one.text(data.name);
    one.plain(data.activeSelf);
    const glm::vec3 p = objects.worldPosition(i);
    one.bytes(&p, sizeof p);
    sum += one.value();
  }
  h.plain(sum);
  h.plain(engine.clock().gameTime);
  return h.value();
}

}  // namespace engine::replay
