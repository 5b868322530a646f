// The movement and look controller on the player's body. The body is an object with a rigid body,
// a capsule collider and this component; the view camera and a head joint sit below it. Every
// frame the controller turns the mouse (or, on touch screens, the look area's drag) into a
// smoothed pitch of the camera and yaw of the body, and reads the jump button and the crouch
// key. Every physics step it replaces the body's velocity with one built from the body's facing
// and the movement axes — so the simulation still supplies gravity, collisions and falls — and
// spends or refills stamina, climbs low steps, swaps the capsule's friction, shrinks the capsule
// while crouching, bobs the head joint and plays footsteps. It is also the half of slow time that
// restores normal speed while the player moves.
//
// Distances are metres, angles degrees, times game seconds unless real seconds are named.
#pragma once

#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "host/Audio.h"
#include "host/Component.h"
#include "host/Fields.h"
#include "host/Key.h"
#include "host/Physics.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Render.h"
#include "host/Routine.h"
#include "host/Widgets.h"

namespace game {

// Which mouse axes the look step inverts (desktop only).
enum class InvertMouseInput { None = 0, X = 1, Y = 2, Both = 3 };

// Footsteps from one general list (Static) or from clip sets matched to the ground (Dynamic).
enum class FSMode { Static = 0, Dynamic = 1 };

// How the surface mode identifies the ground: by its collider's physics material, or by the
// render material of its mesh renderer.
enum class matMode { physicMaterial = 0, Material = 1 };

struct CrouchModifiers {
  bool useCrouch = true;
  bool toggleCrouch = false;  // true: a press toggles; false: crouched while the key is held
  host::Key crouchKey = host::Key::LeftControl;
  float crouchWalkSpeedMultiplier = 0.5f;
  float crouchJumpPowerMultiplier = 0.0f;  // 0: no jumping while crouched
  bool crouchOverride = false;             // forces crouching on
  float colliderHeight = 0.0f;             // m, the standing capsule height, taken at creation

  static void fields(host::StructFields<CrouchModifiers>& f);
};

struct AdvancedSettings {
  // The controller adds gravity × (multiplier − 1) as an extra force every physics step.
  float gravityMultiplier = 1.0f;
  host::PhysicsMaterial zeroFrictionMaterial;  // built on the first frame; moving or airborne
  host::PhysicsMaterial highFrictionMaterial;  // built on the first frame; standing still
  float _maxSlopeAngle = 70.0f;                // degrees; 0 turns the ground-normal probe off
  float maxStepHeight = 0.2f;                  // m; 0 turns step climbing off
  // State: a step lift happened and no ground contact has been seen since.
  bool stairMiniHop = false;
  // State: the last ground-normal probe (an empty record when it hit nothing).
  host::RaycastHit surfaceAngleCheck;
  // State: degrees, the slope of the last probe as SlopeCheck() measured it.
  float lastKnownSlopeAngle = 0.0f;

  static void fields(host::StructFields<AdvancedSettings>& f);
};

// The surface mode's lists, all scene content: for each kind of ground the physics materials and
// render materials that identify it and the clips it sounds with.
struct DynamicFootStep {
  matMode materialMode = matMode::physicMaterial;

  std::vector<host::PhysicsMaterial> woodPhysMat, metalAndGlassPhysMat, grassPhysMat,
      dirtAndGravelPhysMat, rockAndConcretePhysMat, mudPhysMat, customPhysMat;
  std::vector<host::Material> woodMat, metalAndGlassMat, grassMat, dirtAndGravelMat,
      rockAndConcreteMat, mudMat, customMat;
  std::vector<host::Asset> woodClipSet, metalAndGlassClipSet, grassClipSet, dirtAndGravelClipSet,
      rockAndConcreteClipSet, mudClipSet, customClipSet;

  // The clip set chosen in the latest physics step.
  std::vector<host::Asset> currentClipSet;

  static void fields(host::StructFields<DynamicFootStep>& f);
};

class PlayerMotor : public host::Component {
 public:
  // Game-wide (defined with the others in game/state/): the look speed factor.
  static float mouseSensitivity;

  // ---- Look
  bool enableCameraMovement = true;
  InvertMouseInput mouseInputInversion = InvertMouseInput::None;
  float verticalRotationRange = 170.0f;  // degrees; pitch stays within ± half of it
  float fOVToMouseSensitivity = 1.0f;    // how much a narrowed field of view slows the look
  float cameraSmoothing = 5.0f;          // the look's smooth time is this / 100 s
  bool lockAndHideCursor = false;
  host::Ref<host::Camera> playerCamera;
  bool enableCameraShake = false;
  bool autoCrosshair = false;
  bool drawStaminaMeter = true;
  host::Asset Crosshair;  // picture of the built crosshair

  // ---- Movement and stamina
  bool playerCanMove = true;
  bool walkByDefault = true;  // false: run by default, walk while the sprint key is held
  float walkSpeed = 4.0f;     // m/s; the hand slot changes it at run time
  host::Key sprintKey = host::Key::LeftShift;
  float sprintSpeed = 8.0f;  // m/s
  float jumpPower = 5.0f;    // m/s added upward by a jump
  bool canJump = true;
  bool canHoldJump = false;  // true: a held button jumps again on each landing
  bool useStamina = true;
  float staminaDepletionSpeed = 5.0f;  // stamina regained per second; sprinting spends twice it
  float staminaLevel = 50.0f;          // full stamina
  CrouchModifiers _crouchModifiers;
  AdvancedSettings advanced;

  // ---- Head bob and sound
  bool useHeadbob = true;
  host::Object head;  // the head joint
  bool snapHeadjointToCapsul = true;
  float headbobFrequency = 1.5f;
  float headbobSwayAngle = 5.0f;     // ÷ 10 degrees of roll
  float headbobHeight = 3.0f;        // ÷ 10 m up and down
  float headbobSideMovement = 5.0f;  // ÷ 10 m sideways
  float jumpLandIntensity = 3.0f;
  float springElastic = 1.1f;
  float springDampen = 0.8f;
  float springVelocityThreshold = 0.05f;
  float springPositionThreshold = 0.05f;
  host::Ref<host::AudioSource> audioSource;  // the object's own, found or added on the first frame
  float Volume = 5.0f;                       // clips play at Volume / 10
  host::Asset jumpSound;
  host::Asset landSound;
  std::vector<host::Asset> footStepSounds;
  FSMode fsmode = FSMode::Static;
  DynamicFootStep dynamicFootstep;

  // ---- Run-time state
  glm::vec3 targetAngles{0.0f};    // x: pitch input total, y: yaw input total
  glm::vec3 followAngles{0.0f};    // the smoothed angles the view shows
  glm::vec3 followVelocity{0.0f};  // kept by the look smoothing
  glm::vec3 originalRotation{0.0f};
  glm::vec3 cameraStartingPosition{0.0f};
  float baseCamFOV = 0.0f;
  host::Ref<host::Image> StaminaMeter, StaminaMeterBG;
  float smoothRef = 0.0f;
  float speed = 0.0f;  // m/s, forward speed of the current physics step
  float staminaInternal = 0.0f;
  float walkSpeedInternal = 0.0f, sprintSpeedInternal = 0.0f, jumpPowerInternal = 0.0f;
  // The movement axes of the last physics step (the player's slow-time rule reads them).
  float horizontalInput = 0.0f, verticalInput = 0.0f;
  glm::vec2 inputXY{0.0f};
  host::Ref<host::CapsuleCollider> capsule;
  host::Ref<host::Rigidbody> fps_Rigidbody;
  bool IsGrounded = true;
  bool isCrouching = false;
  bool isSprinting = false;
  bool didJump = false;
  float yVelocity = 0.0f;
  glm::vec3 originalLocalPosition{0.0f};
  float nextStepTime = 0.5f;
  float headbobCycle = 0.0f, headbobFade = 0.0f;
  float springPosition = 0.0f, springVelocity = 0.0f;
  glm::vec3 previousPosition{0.0f}, previousVelocity{0.0f};
  glm::vec3 miscRefVel{0.0f};
  bool previousGrounded = false;

  static void fields(host::Fields<PlayerMotor>& f);

  void onCreate() override;
  void onFirstFrame() override;
  // The look step, then the jump and crouch reading.
  void onFrame() override;
  // The movement step, then head bob and footsteps.
  void onPhysicsStep() override;
  // Ground detection.
  void onContactStay(const host::Contact& contact) override;

  // The slope factor of the last ground-normal probe: 1 on flat ground, easing to 0 at
  // `_maxSlopeAngle`. Nothing in the movement uses it yet.
  float SlopeCheck();
  // A routine for the caller to start: shakes the camera for Duration game seconds by up to
  // Magnitude metres (never toward +x or +y), then puts it back.
  host::Routine CameraShake(float Duration, float Magnitude);
  // Sets the look target to (pitch, yaw); the look step turns the view there smoothly.
  void RotateCamera(glm::vec2 Rotation);

 private:
  void buildOverlay(host::Object camera);
  void lookStep();
  void readJumpAndCrouch();
  void sprintAndStamina(float dt);
  void driveStaminaMeter(float dt);
  void climbStep(glm::vec3 move);
  void headbob(float dt);
  void footsteps();
  void playRandom(const std::vector<host::Asset>& clips);
  void playClip(const host::Asset& clip);
  void chooseClipSet(const host::RaycastHit& ground);
  bool sprintKeyHeld() const;
};

// Registers PlayerMotor and FixedTouchField.
void registerMotor(host::Registry& registry);

}  // namespace game

template <>
struct host::EnumNames<game::InvertMouseInput> {
  static constexpr std::pair<const char*, game::InvertMouseInput> entries[] = {
      {"None", game::InvertMouseInput::None},
      {"X", game::InvertMouseInput::X},
      {"Y", game::InvertMouseInput::Y},
      {"Both", game::InvertMouseInput::Both}};
};

template <>
struct host::EnumNames<game::FSMode> {
  static constexpr std::pair<const char*, game::FSMode> entries[] = {
      {"Static", game::FSMode::Static}, {"Dynamic", game::FSMode::Dynamic}};
};

template <>
struct host::EnumNames<game::matMode> {
  static constexpr std::pair<const char*, game::matMode> entries[] = {
      {"physicMaterial", game::matMode::physicMaterial}, {"Material", game::matMode::Material}};
};
