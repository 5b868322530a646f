/*
 * Reads clip files into channels of keys and samples those channels at a given time. loadClipFile
 * parses the JSON and hands each property of each node to readChannel, which checks the keys and
 * turns Euler angles into quaternions. sample then relies on what readChannel enforces: at least
 * one key, strictly rising times and one value per time. A fault found on the way is thrown as a
 * FileFault, and loadClipFile turns it into its error text and a false result.
 */
#include "engine/anim/Clip.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/FileReader.h"
#include "engine/core/ObjectTable.h"

namespace engine::anim {

// The pointer leads into `clips`, so it dangles once that vector is changed or the ClipFile is
// destroyed. When names repeat, the first match wins.
const Clip* ClipFile::find(const std::string& name) const {
  for (const Clip& clip : clips)
    if (clip.name == name) return &clip;
  return nullptr;
}

glm::vec4 sample(const Channel& channel, float time) {
  const std::vector<float>& times = channel.times;
  // These two exits also settle a channel with a single key, and they leave `time` strictly
  // between the first and last key, so next - 1 and next below are both valid indices.
  if (time <= times.front()) return channel.values.front();
  if (time >= times.back()) return channel.values.back();
  // The first key after `time`; keys are few per channel, and this runs without allocating.
  const std::size_t next =
      static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
  const glm::vec4& a = channel.values[next - 1];
  if (channel.step) return a;
  const glm::vec4& b = channel.values[next];
  // With keys at 0, 1 and 3 s and time 1.5, next is 2, span is 2 and w is 0.25. A time exactly on
  // a key gives w = 0, that key's own value.
  const float span = times[next] - times[next - 1];
  const float w = span > 0.0f ? (time - times[next - 1]) / span : 1.0f;
  if (channel.property != Property::Rotation) return glm::mix(a, b, w);
  // q and -q are the same rotation, so b is negated when the dot product is negative; otherwise
  // the blend would turn the long way round.
  const glm::vec4 mixed = glm::mix(a, glm::dot(a, b) < 0.0f ? -b : b, w);
  const float length = glm::length(mixed);
  return length > 0.0f ? mixed / length : a;
}

namespace {

using json::quote;
using json::Value;

// The code after each r.fail counts on it not returning: `times` and `values` are dereferenced
// straight after their null check.
Channel readChannel(const FileReader& r, const std::string& node, Property property,
                    const std::string& key, const Value& value) {
  const std::string what = quote(node) + " " + quote(key);
  r.object(value, what);
  r.onlyKeys(value, what, {"times", "values", "interpolation"});
  Channel ch;
  ch.node = node;
  ch.property = property;
  const Value* times = value.find("times");
  const Value* values = value.find("values");
  if (!times || !values) r.fail(value, what + " needs \"times\" and \"values\"");
  if (!times->isArray() || times->items().empty())
    r.fail(*times, "\"times\" is a non-empty array of seconds");
  if (!values->isArray() || values->items().size() != times->items().size())
    r.fail(*values, "\"values\" is an array with one value per time (" +
                        std::to_string(times->items().size()) + ")");
  for (const Value& t : times->items()) {
    const float seconds = r.number(t, "a key's time");
    if (seconds < 0.0f) r.fail(t, "a key's time is 0 or more seconds");
    // Equal times are refused as well, so two neighbouring keys have a span above zero. The first
    // key may come later than 0.
    if (!ch.times.empty() && seconds <= ch.times.back())
      r.fail(t, "key times rise: " + json::numberText(seconds) + " follows " +
                    json::numberText(ch.times.back()));
    ch.times.push_back(seconds);
  }
  for (const Value& v : values->items()) {
    if (!v.isArray() || v.items().size() != 3)
      r.fail(v, property == Property::Rotation ? "a rotation is an array of 3 angles in degrees"
                                               : "a value is an array of 3 numbers");
    const glm::vec3 xyz(r.number(v.items()[0], "a value"), r.number(v.items()[1], "a value"),
                        r.number(v.items()[2], "a value"));
    if (property == Property::Rotation) {
      // Each key is converted by itself, so whole turns are lost: keys of 0 and 270 degrees about
      // one axis play as a 90 degree turn the other way.
      const glm::quat q = quatFromEuler(xyz);
      ch.values.emplace_back(q.x, q.y, q.z, q.w);
    } else {
      ch.values.emplace_back(xyz, 0.0f);
    }
  }
  if (const Value* how = value.find("interpolation")) {
    // A value that is not a string becomes empty text and fails the same check.
    const std::string text = how->isString() ? how->asString() : std::string();
    if (text != "linear" && text != "step")
      r.fail(*how, "\"interpolation\" is \"linear\" or \"step\"");
    ch.step = text == "step";
  }
  return ch;
}

}  // namespace

// The clip is built in a local, so on failure `clips` keeps its old contents and only `error` is
// written.
bool loadClipFile(const std::filesystem::path& file, ClipFile& clips, std::string& error) {
  const FileReader r(file.string());
  Clip clip;
  try {
    const Value root = r.load(file);
    r.object(root, "a clip file");
    r.onlyKeys(root, "a clip file", {"nodes"});
    const Value* nodes = root.find("nodes");
    if (!nodes) r.fail(root, "a clip file needs \"nodes\"");
    r.object(*nodes, "\"nodes\"");
    for (const json::Member& node : nodes->members()) {
      if (node.key.empty()) r.fail(node.keyPosition, "a node name is a non-empty string");
      r.object(node.value, "node " + quote(node.key));
      r.onlyKeys(node.value, "node " + quote(node.key), {"position", "rotation", "scale"});
      for (const json::Member& m : node.value.members()) {
        // onlyKeys has already refused other names, so the last branch can only be "scale".
        const Property property = m.key == "position"   ? Property::Position
                                  : m.key == "rotation" ? Property::Rotation
                                                        : Property::Scale;
        clip.channels.push_back(readChannel(r, node.key, property, m.key, m.value));
        // Times rise, so back() is the channel's last key; channels ending at 1.2 and 2 s give a
        // length of 2. A file whose nodes have no channels leaves it at 0.
        clip.length = std::max(clip.length, clip.channels.back().times.back());
      }
    }
  } catch (const FileFault& fault) {
    error = fault.what();
    return false;
  }
  clips.clips.clear();
  clips.clips.push_back(std::move(clip));
  return true;
}

}  // namespace engine::anim
