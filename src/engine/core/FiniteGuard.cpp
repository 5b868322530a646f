/*
 * Tests vectors and quaternions component by component and turns a refusal into a failure-log
 * entry. In both acceptFinite overloads a finite value returns at once, so the text is formatted
 * and the engine reached only on a refusal.
 */
#include "engine/core/FiniteGuard.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/Engine.h"

namespace engine {

namespace {

std::string written(const float* values, int count) {
  std::string out = "(";
  char number[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(number, sizeof number, "%g", static_cast<double>(values[i]));
    out += (i ? ", " : "") + std::string(number);
  }
  return out + ")";
}

bool refuse(host::Object object, const char* setter, std::string value) {
  Engine& engine = Engine::get();
  // The object may no longer be in the table; the refusal is then logged under "(removed)" instead
  // of a name.
  const ObjectData* data = engine.objects().find(object);
  engine.failures().refused(data ? data->name : std::string("(removed)"), setter, object.index(),
                            value, engine.clock().realTime);
  return false;
}

}  // namespace

bool isFinite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool isFinite(glm::quat q) {
  return std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

bool acceptFinite(host::Object object, const char* setter, glm::vec3 value) {
  return isFinite(value) || refuse(object, setter, written(&value.x, 3));
}

bool acceptFinite(host::Object object, const char* setter, glm::quat value) {
  // Scalar part first, so an infinite w over zeros reads "rotation (inf, 0, 0, 0)".
  const float wxyz[] = {value.w, value.x, value.y, value.z};
  return isFinite(value) || refuse(object, setter, "rotation " + written(wxyz, 4));
}

}  // namespace engine
