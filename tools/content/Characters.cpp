/*
 * Builds three animated characters in memory, a humanoid, a creature and a pair of fists, and
 * returns each as a binary glTF model plus a JSON controller of states and transitions.
 * characterFiles is the one function visible outside. For each character a rig function first adds
 * the nodes, then keys them through ClipBuilder, which addresses nodes by index, so a node must
 * exist before a clip names it. A separate controller function writes the JSON as text. The two
 * sides meet only in clip names, file names and kIdleVariants: a clip renamed or dropped in a rig
 * must change in its controller too.
 */
#include "Characters.h"

#include <cmath>
#include <map>
#include <numbers>
#include <utility>

#include "Gltf.h"

namespace content {

namespace {

using Color = std::array<float, 4>;

constexpr float kPi = std::numbers::pi_v<float>;
// Written into the humanoid controller as the threshold for both Walk to Run and Run to Walk. The
// tests are strict, so at exactly 4.5 neither fires and the current gait stays.
constexpr float kRunSpeed = 4.5f;  // m/s: faster than this a humanoid runs
// Both the humanoid and the creature rig must hold clips idle0 to idle6, since both controllers
// generate one state per number below this count.
constexpr int kIdleVariants = 7;

// Builds a clip part by part. Every property that any clip of the rig moves gets keys in every
// clip, at rest where the clip leaves it alone: the engine keeps what a clip does not key, and a
// wave must not stay in the arm after the next state has taken over.
class ClipBuilder {
 public:
  ClipBuilder(const GltfScene& rig, std::string name) : rig_(rig) { anim_.name = std::move(name); }

  // Rotations as Euler angles in degrees, keyed at `times`.
  ClipBuilder& turn(int node, std::vector<std::pair<float, Vec3>> keys) {
    // Keys are appended, not replaced: a second call for the same node in one clip adds to the
    // first one's list, so its times would have to carry on upwards from there.
    GltfChannel& ch = channel(node, GltfPath::Rotation);
    for (const auto& [t, e] : keys) {
      // The angles are the node's whole rotation, not an offset as in move(). Zero therefore means
      // rest, which fits these rigs because their nodes are created with a position and no
      // rotation.
      const Quat q = eulerDegrees(e);
      ch.times.push_back(t);
      ch.values.push_back({q[0], q[1], q[2], q[3]});
    }
    return *this;
  }
  // Positions as offsets from the node's rest position, m.
  ClipBuilder& move(int node, std::vector<std::pair<float, Vec3>> keys) {
    GltfChannel& ch = channel(node, GltfPath::Translation);
    const Vec3 rest = rig_.nodes[node].translation;
    for (const auto& [t, d] : keys) {
      ch.times.push_back(t);
      // Adding the rest position lets callers write zero for "in place". The fourth number is
      // filler, as values have room for a quaternion and a position needs three.
      ch.values.push_back({rest[0] + d[0], rest[1] + d[1], rest[2] + d[2], 0});
    }
    return *this;
  }
  ClipBuilder& scale(int node, std::vector<std::pair<float, float>> keys) {
    GltfChannel& ch = channel(node, GltfPath::Scale);
    for (const auto& [t, s] : keys) {
      ch.times.push_back(t);
      ch.values.push_back({s, s, s, 0});
    }
    return *this;
  }
  // A looping swing: angle = bias + amplitude · sin(2π t / period + phase), axis 0 pitch,
  // 1 yaw, 2 roll, sampled at 16 keys over `length` (a whole number of periods).
  ClipBuilder& swing(int node, int axis, float bias, float amplitude, float period, float phase,
                     float length) {
    std::vector<std::pair<float, Vec3>> keys;
    constexpr int kKeys = 16;
    // The bound is inclusive, which gives 17 keys with one at each end. Over whole periods the
    // last pose equals the first, so the loop closes without a jump.
    for (int i = 0; i <= kKeys; ++i) {
      const float t = length * static_cast<float>(i) / kKeys;
      Vec3 e{0, 0, 0};
      // With bias -10, amplitude 50, period 0.6 and phase 0, the key at t = 0.15 gives -10 + 50 =
      // 40 degrees and the one at t = 0.45 gives -60.
      e[axis] = bias + amplitude * std::sin(2 * kPi * t / period + phase);
      keys.push_back({t, e});
    }
    return turn(node, std::move(keys));
  }
  // A looping rise and fall of `height` m, twice per period (each step lifts the body).
  ClipBuilder& bob(int node, float height, float period, float length) {
    std::vector<std::pair<float, Vec3>> keys;
    constexpr int kKeys = 16;
    for (int i = 0; i <= kKeys; ++i) {
      const float t = length * static_cast<float>(i) / kKeys;
      // The cosine runs through two cycles per period, so `length` may be any whole number of half
      // periods. With period 4.8 and length 2.4 the body rises once: 0 at the start, the full
      // height at 1.2 s, and 0 again at the end. The offset never goes below rest.
      keys.push_back({t, {0, height * 0.5f * (1 - std::cos(4 * kPi * t / period)), 0}});
    }
    return move(node, std::move(keys));
  }

  // The clip, with rest keys for each of `moved` (node, path) it leaves alone.
  GltfAnimation finish(const std::vector<std::pair<int, GltfPath>>& moved) {
    // Runs last, once the clip has all its own keys, because a channel that exists by now is left
    // as it is. One key at time 0 is enough to hold a rest value, and it does not lengthen the
    // clip. A pair listed twice does no harm, as the second finds the channel made by the first.
    for (const auto& [node, path] : moved) {
      if (channels_.count({node, path})) continue;
      if (path == GltfPath::Rotation) turn(node, {{0, {0, 0, 0}}});
      if (path == GltfPath::Translation) move(node, {{0, {0, 0, 0}}});
      if (path == GltfPath::Scale) scale(node, {{0, 1}});
    }
    return anim_;
  }

 private:
  // Finds or creates the one channel for a node and property. The reference points into a vector
  // that grows, so it holds only until the next new channel; callers fill it at once and let it
  // go.
  GltfChannel& channel(int node, GltfPath path) {
    const auto found = channels_.find({node, path});
    if (found != channels_.end()) return anim_.channels[found->second];
    // The index is taken before the push, when the size equals the position the new channel is
    // about to get. An index stays right when the vector reallocates, where a stored pointer would
    // not.
    channels_[{node, path}] = anim_.channels.size();
    anim_.channels.push_back({node, path, {}, {}});
    return anim_.channels.back();
  }

  // Held by reference, so the rig must outlive the builder. Rest positions are read from it when
  // move() is called, so nodes have to be in their final place by then.
  const GltfScene& rig_;
  GltfAnimation anim_;
  std::map<std::pair<int, GltfPath>, std::size_t> channels_;
};

// Returns the new node's index, which serves as the parent of later nodes and as the target of
// clips. Nodes are only ever appended, so indices already handed out stay valid. A parent of -1
// marks a root.
int addNode(GltfScene& rig, std::string name, int parent, Vec3 at) {
  rig.nodes.push_back({std::move(name), parent, at});
  return static_cast<int>(rig.nodes.size()) - 1;
}

// Returns no index because boxes are leaves here: clips move the plain node above a box, and the
// box follows. That keeps the pivot apart from the middle of the shape.
void addBox(GltfScene& rig, std::string name, int parent, Vec3 at, Vec3 size, Color color) {
  GltfNode node{std::move(name), parent, at};
  node.hasBox = true;
  node.boxSize = size;
  node.color = color;
  rig.nodes.push_back(node);
}

// ---- The humanoid: 2 m tall about its centre, like the enemy's capsule. ----

constexpr Color kRed{0.86f, 0.13f, 0.11f, 1}, kDarkRed{0.62f, 0.07f, 0.06f, 1},
    kVisor{0.12f, 0.02f, 0.02f, 1};

// The integers are indices into rig.nodes, kept so that the clips can name the joints.
struct Humanoid {
  GltfScene rig;
  int body, head, armL, armR, legL, legR;
};

Humanoid humanoidRig() {
  Humanoid h;
  GltfScene& r = h.rig;
  // The body's origin sits at hip height, 0.35 m below the centre. The head's top comes to -0.35 +
  // 1.1 + 0.25 = 1.0 and the soles to -0.35 - 0.64 = -0.99, which makes up the 2 m.
  h.body = addNode(r, "Body", -1, {0, -0.35f, 0});
  addBox(r, "Torso", h.body, {0, 0.5f, 0}, {0.85f, 1.1f, 0.7f}, kRed);
  h.head = addNode(r, "Head", h.body, {0, 1.1f, 0});
  addBox(r, "HeadMesh", h.head, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, kRed);
  addBox(r, "Visor", h.head, {0, 0.02f, 0.22f}, {0.36f, 0.1f, 0.1f}, kVisor);
  h.armL = addNode(r, "ArmL", h.body, {-0.52f, 0.95f, 0});
  // A box 0.64 long, centred 0.32 below its node, has its top end at the node, so turning ArmL
  // swings the arm from the shoulder. The other arm and the legs are hung the same way.
  addBox(r, "ArmLMesh", h.armL, {0, -0.32f, 0}, {0.2f, 0.64f, 0.2f}, kDarkRed);
  h.armR = addNode(r, "ArmR", h.body, {0.52f, 0.95f, 0});
  addBox(r, "ArmRMesh", h.armR, {0, -0.32f, 0}, {0.2f, 0.64f, 0.2f}, kDarkRed);
  // The legs are roots, not children of Body, so the feet stay put when the body bobs, leans or
  // recoils. Head and arms are children and go along with it.
  h.legL = addNode(r, "LegL", -1, {-0.2f, -0.35f, 0});
  addBox(r, "LegLMesh", h.legL, {0, -0.32f, 0}, {0.24f, 0.64f, 0.24f}, kDarkRed);
  h.legR = addNode(r, "LegR", -1, {0.2f, -0.35f, 0});
  addBox(r, "LegRMesh", h.legR, {0, -0.32f, 0}, {0.24f, 0.64f, 0.24f}, kDarkRed);

  // Must list every node property that any clip below keys. A clip that moves something new, such
  // as the head's position, needs its pair added here, or the other clips will not put it back to
  // rest.
  const std::vector<std::pair<int, GltfPath>> moved = {
      {h.body, GltfPath::Translation}, {h.body, GltfPath::Rotation}, {h.head, GltfPath::Rotation},
      {h.armL, GltfPath::Rotation},    {h.armR, GltfPath::Rotation}, {h.legL, GltfPath::Rotation},
      {h.legR, GltfPath::Rotation}};
  // Each builder is a temporary that lives to the end of its push_back statement. The chained
  // calls return references to it, and finish() hands out a copy of the clip before it goes.
  auto clip = [&](const char* name) { return ClipBuilder(r, name); };
  auto& anims = r.animations;

  // Negative pitch swings a hanging limb forward; ArmL rolls outward negative, ArmR positive.
  anims.push_back(clip("idle")
                      .bob(h.body, 0.015f, 4.8f, 2.4f)
                      .swing(h.armL, 2, -4, 2, 2.4f, 0, 2.4f)
                      .swing(h.armR, 2, 4, 2, 2.4f, kPi, 2.4f)
                      .finish(moved));
  // The phase of half a turn sets the legs against each other and each arm against the leg on its
  // own side. At t = 0.25 LegL is at +28, which is back, while ArmL is at -24, which is forward.
  // The body peaks at 0.25 and 0.75, once per step.
  anims.push_back(clip("walk")
                      .bob(h.body, 0.04f, 1.0f, 1.0f)
                      .swing(h.legL, 0, 0, 28, 1.0f, 0, 1.0f)
                      .swing(h.legR, 0, 0, 28, 1.0f, kPi, 1.0f)
                      .swing(h.armL, 0, 0, 24, 1.0f, kPi, 1.0f)
                      .swing(h.armR, 0, 0, 24, 1.0f, 0, 1.0f)
                      .finish(moved));
  // The biases shift the swing forward: legs run from -60 to 40 degrees, arms from -70 to 20. The
  // single body key holds a 12 degree forward lean for the whole loop.
  anims.push_back(clip("run")
                      .bob(h.body, 0.08f, 0.6f, 0.6f)
                      .turn(h.body, {{0, {12, 0, 0}}})
                      .swing(h.legL, 0, -10, 50, 0.6f, 0, 0.6f)
                      .swing(h.legR, 0, -10, 50, 0.6f, kPi, 0.6f)
                      .swing(h.armL, 0, -25, 45, 0.6f, kPi, 0.6f)
                      .swing(h.armR, 0, -25, 45, 0.6f, 0, 0.6f)
                      .finish(moved));
  anims.push_back(
      clip("punch")
          .turn(h.body, {{0, {0, 0, 0}}, {0.12f, {5, -20, 0}}, {0.45f, {0, 0, 0}}})
          .turn(h.armR,
                {{0, {0, 0, 0}}, {0.12f, {-95, 0, 0}}, {0.25f, {-95, 0, 0}}, {0.45f, {0, 0, 0}}})
          .turn(h.armL, {{0, {0, 0, 0}}, {0.12f, {-35, 0, -10}}, {0.45f, {0, 0, 0}}})
          .finish(moved));
  // Starts and ends with the arms already raised, so the clip itself holds only the recoil, at its
  // height after 0.06 s. Raising and lowering the arms is left to the fades into and out of the
  // Shoot state.
  anims.push_back(
      clip("shoot")
          .turn(h.armR, {{0, {-85, 0, 0}}, {0.06f, {-105, 0, 0}}, {0.35f, {-85, 0, 0}}})
          .turn(h.armL, {{0, {-70, 0, 25}}, {0.06f, {-85, 0, 25}}, {0.35f, {-70, 0, 25}}})
          .turn(h.body, {{0, {0, 0, 0}}, {0.06f, {-4, 0, 0}}, {0.35f, {0, 0, 0}}})
          .finish(moved));
  anims.push_back(
      clip("hit")
          .turn(h.body, {{0, {0, 0, 0}}, {0.08f, {-18, 0, 0}}, {0.4f, {0, 0, 0}}})
          .turn(h.head, {{0, {0, 0, 0}}, {0.08f, {-25, 0, 0}}, {0.4f, {0, 0, 0}}})
          .turn(h.armL, {{0, {0, 0, 0}}, {0.08f, {0, 0, -40}}, {0.4f, {0, 0, 0}}})
          .turn(h.armR, {{0, {0, 0, 0}}, {0.08f, {0, 0, 40}}, {0.4f, {0, 0, 0}}})
          .move(h.body, {{0, {0, 0, 0}}, {0.08f, {0, -0.05f, -0.08f}}, {0.4f, {0, 0, 0}}})
          .finish(moved));

  // The idle variants `idle` chooses among: 0 to 2 are the rare ones.
  anims.push_back(clip("idle0")  // a wave
                      .turn(h.armR, {{0, {0, 0, 0}},
                                     {0.3f, {0, 0, 150}},
                                     {0.6f, {0, 0, 125}},
                                     {0.9f, {0, 0, 155}},
                                     {1.2f, {0, 0, 125}},
                                     {1.5f, {0, 0, 150}},
                                     {1.9f, {0, 0, 0}}})
                      .turn(h.head, {{0, {0, 0, 0}}, {0.3f, {0, 0, -8}}, {1.9f, {0, 0, 0}}})
                      .finish(moved));
  anims.push_back(
      clip("idle1")  // a stretch, arms overhead
          .turn(h.armL,
                {{0, {0, 0, 0}}, {0.7f, {0, 0, -165}}, {1.5f, {0, 0, -165}}, {2.2f, {0, 0, 0}}})
          .turn(h.armR,
                {{0, {0, 0, 0}}, {0.7f, {0, 0, 165}}, {1.5f, {0, 0, 165}}, {2.2f, {0, 0, 0}}})
          .turn(h.body, {{0, {0, 0, 0}}, {0.7f, {-8, 0, 0}}, {1.5f, {-8, 0, 0}}, {2.2f, {0, 0, 0}}})
          .move(h.body,
                {{0, {0, 0, 0}}, {0.7f, {0, 0.05f, 0}}, {1.5f, {0, 0.05f, 0}}, {2.2f, {0, 0, 0}}})
          .finish(moved));
  // The head is a child of Body, so their yaws add up: -50 and -10 make 60 degrees to one side at
  // 0.6 s, and 60 to the other at 1.8 s.
  anims.push_back(
      clip("idle2")  // a look round
          .turn(h.head, {{0, {0, 0, 0}},
                         {0.6f, {0, -50, 0}},
                         {1.2f, {0, -50, 0}},
                         {1.8f, {0, 50, 0}},
                         {2.4f, {0, 50, 0}},
                         {3.0f, {0, 0, 0}}})
          .turn(h.body,
                {{0, {0, 0, 0}}, {0.6f, {0, -10, 0}}, {1.8f, {0, 10, 0}}, {3.0f, {0, 0, 0}}})
          .finish(moved));
  anims.push_back(clip("idle3")  // breathing
                      .bob(h.body, 0.025f, 6.0f, 3.0f)
                      .swing(h.head, 0, 0, 3, 3.0f, 0, 3.0f)
                      .swing(h.armL, 2, -5, 3, 3.0f, 0, 3.0f)
                      .swing(h.armR, 2, 5, 3, 3.0f, kPi, 3.0f)
                      .finish(moved));
  // The head rolls against the body that carries it, 4 degrees back for every 5, so it stays
  // within 1 degree of upright while the trunk sways.
  anims.push_back(clip("idle4")  // weight from foot to foot
                      .swing(h.body, 2, 0, 5, 3.0f, 0, 3.0f)
                      .swing(h.legL, 2, 0, 4, 3.0f, 0, 3.0f)
                      .swing(h.legR, 2, 0, 4, 3.0f, 0, 3.0f)
                      .swing(h.head, 2, 0, -4, 3.0f, 0, 3.0f)
                      .finish(moved));
  anims.push_back(
      clip("idle5")  // a head tilt
          .turn(h.head,
                {{0, {0, 0, 0}}, {0.5f, {-6, 0, 18}}, {1.8f, {-6, 0, 18}}, {2.5f, {0, 0, 0}}})
          .turn(h.armL, {{0, {0, 0, 0}}, {0.5f, {-10, 0, -6}}, {2.5f, {0, 0, 0}}})
          .finish(moved));
  // Inward roll has the opposite sign to the outward roll of the stretch: positive for ArmL,
  // negative for ArmR.
  anims.push_back(
      clip("idle6")  // arms folded in front
          .turn(h.armL,
                {{0, {0, 0, 0}}, {0.5f, {-55, 0, 30}}, {1.6f, {-55, 0, 30}}, {2.2f, {0, 0, 0}}})
          .turn(h.armR,
                {{0, {0, 0, 0}}, {0.5f, {-55, 0, -30}}, {1.6f, {-55, 0, -30}}, {2.2f, {0, 0, 0}}})
          .turn(h.head, {{0, {0, 0, 0}}, {0.5f, {8, 0, 0}}, {2.2f, {0, 0, 0}}})
          .finish(moved));
  return h;
}

// ---- The creatures: a round body and a pair of eyes. ----

GltfScene creatureRig() {
  GltfScene r;
  const Color purple{0.62f, 0.35f, 0.85f, 1}, black{0.05f, 0.05f, 0.06f, 1};
  const int body = addNode(r, "Body", -1, {0, 0, 0});
  addBox(r, "BodyMesh", body, {0, 0, 0}, {0.5f, 0.45f, 0.5f}, purple);
  // Both eye boxes hang from one node, so a single rotation turns the pair together. Their fronts
  // reach z = 0.225 + 0.03 = 0.255, just proud of the body's face at 0.25.
  const int eyes = addNode(r, "Eyes", -1, {0, 0.068f, 0.225f});
  addBox(r, "Left", eyes, {-0.09f, 0, 0}, {0.08f, 0.1f, 0.06f}, black);
  addBox(r, "Right", eyes, {0.09f, 0, 0}, {0.08f, 0.1f, 0.06f}, black);
  // Only the body's place and both parts' turn: each creature kind has its own sizes.
  const std::vector<std::pair<int, GltfPath>> moved = {
      {body, GltfPath::Translation}, {body, GltfPath::Rotation}, {eyes, GltfPath::Rotation}};
  auto clip = [&](const char* name) { return ClipBuilder(r, name); };
  auto& anims = r.animations;
  anims.push_back(clip("idle").bob(body, 0.02f, 3.2f, 1.6f).finish(moved));
  anims.push_back(clip("idle0")  // two hops
                      .move(body, {{0, {0, 0, 0}},
                                   {0.2f, {0, 0.18f, 0}},
                                   {0.4f, {0, 0, 0}},
                                   {0.6f, {0, 0.18f, 0}},
                                   {0.8f, {0, 0, 0}}})
                      .finish(moved));
  anims.push_back(clip("idle1").swing(body, 2, 0, 12, 1.6f, 0, 1.6f).finish(moved));  // rocking
  anims.push_back(
      clip("idle2")  // a look round
          .turn(eyes, {{0, {0, 0, 0}}, {0.5f, {0, -35, 0}}, {1.2f, {0, 35, 0}}, {1.7f, {0, 0, 0}}})
          .finish(moved));
  anims.push_back(clip("idle3").bob(body, 0.03f, 2.4f, 2.4f).finish(moved));          // breathing
  anims.push_back(clip("idle4").swing(body, 0, 0, 10, 1.2f, 0, 1.2f).finish(moved));  // a nod
  // The last key repeats the rest pose to stretch the clip to 1.5 s: 0.3 s of squint, then 1.2 s
  // of stillness before it loops.
  anims.push_back(
      clip("idle5")  // a blink-like squint
          .turn(eyes, {{0, {0, 0, 0}}, {0.15f, {25, 0, 0}}, {0.3f, {0, 0, 0}}, {1.5f, {0, 0, 0}}})
          .finish(moved));
  // Five periods of 0.2 s fit in the 1 s loop. The 16 steps leave about three keys to each period,
  // so a much shorter period would need more keys to keep its shape.
  anims.push_back(clip("idle6").swing(body, 2, 0, 4, 0.2f, 0, 1.0f).finish(moved));  // a shiver
  return r;
}

// ---- The player's fists, under the camera: hidden (scale 0) but for a punch. ----

GltfScene fistsRig() {
  GltfScene r;
  const Color skin{0.93f, 0.72f, 0.55f, 1};
  const int left = addNode(r, "FistL", -1, {-0.24f, -0.15f, 0.55f});
  addBox(r, "FistLMesh", left, {0, 0, 0}, {0.08f, 0.08f, 0.1f}, skin);
  const int right = addNode(r, "FistR", -1, {0.24f, -0.16f, 0.5f});
  addBox(r, "FistRMesh", right, {0, 0, 0}, {0.08f, 0.08f, 0.1f}, skin);
  ClipBuilder punch(r, "punch");
  // The scale keys show the fists within 0.02 s and bring them back to 0 at 0.35 s, the same
  // moment the other channels end. The closing 0 matters because the Rest state has no clip that
  // would hide them.
  punch.scale(left, {{0, 0}, {0.02f, 1}, {0.33f, 1}, {0.35f, 0}})
      .scale(right, {{0, 0}, {0.02f, 1}, {0.33f, 1}, {0.35f, 0}})
      .move(right, {{0, {0, 0, 0}}, {0.1f, {-0.18f, 0.1f, 0.3f}}, {0.35f, {0, 0, 0}}})
      .move(left, {{0, {0, 0, 0}}, {0.1f, {0.02f, -0.03f, -0.05f}}, {0.35f, {0, 0, 0}}})
      .turn(right, {{0, {0, 0, 0}}, {0.1f, {-10, -15, 0}}, {0.35f, {0, 0, 0}}});
  // No rest keys are needed, as this is the rig's only clip and there is no other whose pose it
  // could inherit.
  r.animations.push_back(punch.finish({}));
  return r;
}

// ---- Controllers ----

std::string clipOf(const char* file, const std::string& animation) {
  return R"({ "file": "generated/characters/)" + std::string(file) + R"(", "animation": ")" +
         animation + R"(" })";
}

std::string humanoidController() {
  const char* glb = "humanoid.glb";
  // "loop" is written only when it is false. The one-shot states need it, since they leave through
  // an exitTime of 1, the end of the clip.
  auto state = [&](const std::string& name, const std::string& animation, bool loop) {
    return R"(    { "name": ")" + name + R"(", "clip": )" + clipOf(glb, animation) +
           (loop ? "" : R"(, "loop": false)") + " }";
  };
  char run[16];
  // "%g" gives the short form 4.5, where std::to_string would give 4.500000. Its six significant
  // digits, with sign and exponent, fit in the 16 bytes.
  std::snprintf(run, sizeof run, "%g", static_cast<double>(kRunSpeed));
  // "IDLE" and "idle" are two separate parameters that differ only in case: the bool tells
  // standing from moving, the int picks a variant. The int's default of -1 equals no variant
  // number.
  std::string s = R"({
  "parameters": {
    "IDLE": { "type": "bool", "default": true },
    "Speed": { "type": "float", "default": 0 },
    "idle": { "type": "int", "default": -1 },
    "Punch": { "type": "trigger" },
    "Shoot": { "type": "trigger" },
    "Hit": { "type": "trigger" } },
  "start": "Idle",
  "states": [
)";
  s += state("Idle", "idle", true) + ",\n" + state("Walk", "walk", true) + ",\n" +
       state("Run", "run", true) + ",\n" + state("Punch", "punch", false) + ",\n" +
       state("Shoot", "shoot", false) + ",\n" + state("Hit", "hit", false);
  // Each entry brings its own leading comma, because fixed states always come before it and the
  // list must not end in one.
  for (int v = 0; v < kIdleVariants; ++v)
    s += ",\n" + state("Idle" + std::to_string(v), "idle" + std::to_string(v), true);
  // Hit, Punch and Shoot can start from any state but always return to Idle, from where IDLE and
  // Speed lead on to Walk or Run. When IDLE is false and Speed is above the threshold, the
  // conditions for both Run and Walk hold; Run, the narrower one, is listed first.
  s += R"( ],
  "transitions": [
    { "from": "*", "to": "Hit", "when": [ { "parameter": "Hit" } ], "fade": 0.05 },
    { "from": "*", "to": "Punch", "when": [ { "parameter": "Punch" } ], "fade": 0.05 },
    { "from": "*", "to": "Shoot", "when": [ { "parameter": "Shoot" } ], "fade": 0.05 },
    { "from": "Hit", "to": "Idle", "exitTime": 1, "fade": 0.15 },
    { "from": "Punch", "to": "Idle", "exitTime": 1, "fade": 0.15 },
    { "from": "Shoot", "to": "Idle", "exitTime": 1, "fade": 0.15 },
    { "from": "Idle", "to": "Run", "when": [ { "parameter": "IDLE", "equals": false },
      { "parameter": "Speed", "greater": )" +
       std::string(run) + R"( } ], "fade": 0.2 },
    { "from": "Idle", "to": "Walk", "when": [ { "parameter": "IDLE", "equals": false } ],
      "fade": 0.2 },
    { "from": "Walk", "to": "Idle", "when": [ { "parameter": "IDLE", "equals": true } ],
      "fade": 0.2 },
    { "from": "Run", "to": "Idle", "when": [ { "parameter": "IDLE", "equals": true } ],
      "fade": 0.2 },
    { "from": "Walk", "to": "Run", "when": [ { "parameter": "Speed", "greater": )" +
       run + R"( } ], "fade": 0.2 },
    { "from": "Run", "to": "Walk", "when": [ { "parameter": "Speed", "less": )" +
       run + R"( } ], "fade": 0.2 })";
  // Variants are entered and left only through Idle, apart from the three triggers. Going from 2
  // to 5 first fails "notEquals 2", returns to Idle, then meets "equals 5". The third transition
  // lets movement end a variant even if `idle` still holds its number.
  for (int v = 0; v < kIdleVariants; ++v) {
    const std::string n = std::to_string(v), name = "\"Idle" + n + "\"";
    s += R"(,
    { "from": "Idle", "to": )" +
         name + R"(, "when": [ { "parameter": "idle", "equals": )" + n +
         R"( } ], "fade": 0.25 },
    { "from": )" +
         name + R"(, "to": "Idle", "when": [ { "parameter": "idle", "notEquals": )" + n +
         R"( } ], "fade": 0.25 },
    { "from": )" +
         name +
         R"(, "to": "Idle", "when": [ { "parameter": "IDLE", "equals": false } ], "fade": 0.2 })";
  }
  return s + " ] }\n";
}

std::string creatureController() {
  std::string s = R"({
  "parameters": { "idle": { "type": "int", "default": -1 } },
  "start": "Idle",
  "states": [
    { "name": "Idle", "clip": )" +
                  clipOf("creature.glb", "idle") + " }";
  for (int v = 0; v < kIdleVariants; ++v)
    s += ",\n    { \"name\": \"Idle" + std::to_string(v) +
         "\", \"clip\": " + clipOf("creature.glb", "idle" + std::to_string(v)) + " }";
  s += " ],\n  \"transitions\": [";
  // Unlike the humanoid's, these transitions start from any state, so one variant can follow
  // another without passing through Idle. The first entry opens the array and so takes no comma;
  // std::string around the choice makes the + join text rather than add pointers.
  for (int v = 0; v < kIdleVariants; ++v)
    s += std::string(v ? "," : "") + "\n    { \"from\": \"*\", \"to\": \"Idle" + std::to_string(v) +
         "\", \"when\": [ { \"parameter\": \"idle\", \"equals\": " + std::to_string(v) +
         " } ], \"fade\": 0.3 }";
  return s + " ] }\n";
}

// Rest names no clip, so the fists keep the values the last punch left, with scale 0. The
// transitions give no fade, as the clip does its own showing and hiding.
std::string fistsController() {
  return R"({
  "parameters": { "Punch": { "type": "trigger" } },
  "start": "Rest",
  "states": [
    { "name": "Rest" },
    { "name": "Punch", "clip": )" +
         clipOf("fists.glb", "punch") + R"(, "loop": false } ],
  "transitions": [
    { "from": "*", "to": "Punch", "when": [ { "parameter": "Punch" } ] },
    { "from": "Punch", "to": "Rest", "exitTime": 1 } ] }
)";
}

// Copies the characters byte for byte, without a terminating zero, so JSON and models can share
// one result type.
std::vector<std::uint8_t> text(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

// Rebuilds everything on each call and keeps no state between calls. The names after "characters/"
// must stay in step with those passed to clipOf(), or a controller will point at a model that is
// not there.
std::vector<CharacterFile> characterFiles() {
  return {{"characters/humanoid.glb", glbBytes(humanoidRig().rig)},
          {"characters/humanoid.controller.json", text(humanoidController())},
          {"characters/creature.glb", glbBytes(creatureRig())},
          {"characters/creature.controller.json", text(creatureController())},
          {"characters/fists.glb", glbBytes(fistsRig())},
          {"characters/fists.controller.json", text(fistsController())}};
}

}  // namespace content
