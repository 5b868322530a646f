// What the guard and friendly-character tests share: contacts delivered the way the physics
// reports them, and tagged objects (with a rigid body when they are to move) to deliver them
// from.
#pragma once

#include <span>
#include <string_view>

#include "host/Component.h"
#include "host/Physics.h"
#include "host/Scene.h"

namespace guardtest {

// A contact of `other` touching `receiver`, as the physics would report it after a step.
inline void touch(host::Component& receiver, host::Object other) {
  const host::ContactPoint point{receiver.object().position(), {0, 0, 1}, -0.01f};
  host::Contact contact;
  contact.other = other;
  if (auto* body = other.findComponent<host::Rigidbody>()) contact.otherBody = body;
  contact.points = std::span(&point, 1);
  receiver.onContact(contact);
}

inline host::Object tagged(std::string_view name, std::string_view tag) {
  host::Object object = host::scene::create(name);
  object.setTag(tag);
  return object;
}

// A tagged object with a weightless rigid body; it takes a velocity once a frame has put it
// into the physics world.
inline host::Rigidbody& withBody(host::Object object) {
  auto& body = object.addComponent<host::Rigidbody>();
  body.useGravity = false;
  return body;
}

}  // namespace guardtest
