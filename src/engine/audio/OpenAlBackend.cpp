/*
 * Plays voices as OpenAL sources, one per voice index, on the default device. open sets up device,
 * context and sources, and hands back nothing unless at least one source exists. start fetches or
 * uploads the clip's buffer, applies the settings and plays; update sends settings only when they
 * differ from those last applied. AL errors are gathered by check, which logs each kind of failure
 * once, and the cached buffers are deleted once their clips are gone.
 */
#include "engine/audio/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <climits>

#include "engine/audio/ClipData.h"
#include "host/Log.h"

namespace engine {
namespace {

bool gDeviceLayerUsed = false;

// Positioned sound: full volume within this distance, 1 / distance beyond, no further fall-off
// past the far one.
constexpr float kReferenceDistance = 1.0f;  // m
constexpr float kMaxDistance = 500.0f;      // m

ALCdevice* device(void* handle) { return static_cast<ALCdevice*>(handle); }

// Our frame to OpenAL's.
glm::vec3 toAl(glm::vec3 v) { return {v.x, v.y, -v.z}; }

std::string alErrorText(ALenum error) {
  const ALchar* text = alGetString(error);
  return text ? text : "error " + std::to_string(error);
}

}  // namespace

bool OpenAlBackend::deviceLayerUsed() { return gDeviceLayerUsed; }

std::unique_ptr<OpenAlBackend> OpenAlBackend::open(int voices, std::string& error) {
  // Set before the device is tried, so a failed open counts as use too.
  gDeviceLayerUsed = true;
  std::unique_ptr<OpenAlBackend> backend(new OpenAlBackend());
  ALCdevice* opened = alcOpenDevice(nullptr);
  if (!opened) {
    error = "the default sound device does not open";
    return nullptr;
  }
  // Stored at once, so that the destructor closes the device on each failing return below.
  backend->device_ = opened;
  const ALCchar* specifier = alcGetString(opened, ALC_DEVICE_SPECIFIER);
  backend->deviceName_ = specifier ? specifier : "(unnamed)";
  ALCcontext* context = alcCreateContext(opened, nullptr);
  if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
    // context_ is not set yet, so the destructor would not destroy this context.
    if (context) alcDestroyContext(context);
    error = "the sound device " + backend->deviceName_ + " gives no context (ALC error " +
            std::to_string(alcGetError(opened)) + ")";
    return nullptr;  // the destructor closes the device
  }
  backend->context_ = context;
  alGetError();  // start from a clean slate
  // With the distances and rolloff set below, a source 4 m away gets 1 / (1 + 1 × (4 - 1)) = 0.25
  // of its gain; beyond 500 m it stays at 1 / 500.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  backend->check("alDistanceModel");
  backend->spatializeControl_ = alIsExtensionPresent("AL_SOFT_source_spatialize") == AL_TRUE;

  for (int i = 0; i < voices; ++i) {
    ALuint source = 0;
    alGenSources(1, &source);
    // Read directly rather than through check, because running out of sources is an expected end
    // of the loop and not a failure to log.
    if (alGetError() != AL_NO_ERROR) break;  // fewer voices than asked: the world logs the count
    alSourcef(source, AL_REFERENCE_DISTANCE, kReferenceDistance);
    alSourcef(source, AL_MAX_DISTANCE, kMaxDistance);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    backend->check("alSourcef (distances)");
    backend->sources_.push_back(source);
  }
  if (backend->sources_.empty()) {
    error = "the sound device " + backend->deviceName_ + " gives no sources";
    return nullptr;
  }
  backend->applied_.resize(backend->sources_.size());
  // Puts the default settings on the sources, so that applied_, which update compares against,
  // describes what they hold.
  for (int i = 0; i < backend->voiceCount(); ++i) backend->apply(i, VoiceParams{});
  return backend;
}

// Also runs for a half-opened backend, hence the tests for context and device. Buffers are
// detached from the sources before deletion, since OpenAL refuses to delete one still attached,
// and the context goes before its device.
OpenAlBackend::~OpenAlBackend() {
  if (context_) {
    for (ALuint source : sources_) {
      alSourceStop(source);
      alSourcei(source, AL_BUFFER, 0);
    }
    if (!sources_.empty()) alDeleteSources(ALsizei(sources_.size()), sources_.data());
    for (const auto& [serial, buffer] : buffers_) alDeleteBuffers(1, &buffer.name);
    check("releasing sources and buffers");
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
  }
  if (device_) alcCloseDevice(device(device_));
}

// alGetError returns the stored error and clears it, so the result covers all AL calls since the
// last check, not just the latest. Each distinct label is logged once, but false is returned every
// time.
bool OpenAlBackend::check(const char* what) {
  const ALenum error = alGetError();
  if (error == AL_NO_ERROR) return true;
  if (reported_.insert(what).second)
    host::log::warning(std::string("audio: ") + what + " failed: " + alErrorText(error) +
                       " (reported once)");
  return false;
}

void OpenAlBackend::dropUnusedBuffers() {
  // A clip that is gone plays on no voice: the world stops a voice before it lets go of its clip.
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    // The cache holds clips weakly, so it never keeps a clip's samples alive by itself.
    if (it->second.clip.expired()) {
      alDeleteBuffers(1, &it->second.name);
      check("alDeleteBuffers");
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
}

// Voices playing the same clip share one buffer, found by the clip's serial. Returns 0 on failure,
// which start takes as a refusal. Unused buffers are swept only when a new one is needed.
std::uint32_t OpenAlBackend::bufferFor(const std::shared_ptr<const host::ClipData>& clip) {
  if (const auto it = buffers_.find(clip->serial); it != buffers_.end()) return it->second.name;
  dropUnusedBuffers();
  const std::size_t bytes = clip->samples.size() * sizeof(std::int16_t);
  // alBufferData takes its size as an int. For 48000 Hz stereo, at 192000 bytes a second, the
  // limit is about 3.1 hours.
  if (bytes > std::size_t(INT_MAX)) {
    if (reported_.insert("clip size").second)
      host::log::warning("audio: " + clip->asset.path() +
                         " is too long for one OpenAL buffer (reported once)");
    return 0;
  }
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (!check("alGenBuffers")) return 0;
  alBufferData(buffer, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16,
               clip->samples.data(), ALsizei(bytes), clip->rate);
  if (!check("alBufferData")) {
    alDeleteBuffers(1, &buffer);
    // Clears any error left by the delete, so the next check does not blame another call for it.
    alGetError();
    return 0;
  }
  // Cached only after a good upload, so a failed clip is tried again at its next start.
  buffers_.emplace(clip->serial, Buffer{clip, buffer});
  return buffer;
}

void OpenAlBackend::apply(int voice, const VoiceParams& params) {
  const ALuint source = sources_[std::size_t(voice)];
  alSourcef(source, AL_GAIN, params.gain);
  alSourcei(source, AL_LOOPING, params.loop ? AL_TRUE : AL_FALSE);
  if (params.positioned) {
    const glm::vec3 p = toAl(params.position);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(source, AL_POSITION, p.x, p.y, p.z);
  } else {
    // At the listener itself: no direction and no distance.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
  }
  // By default OpenAL places only mono clips in space. With the extension, positioned stereo clips
  // are placed too and unpositioned mono ones are not.
  if (spatializeControl_)
    alSourcei(source, AL_SOURCE_SPATIALIZE_SOFT, params.positioned ? AL_TRUE : AL_FALSE);
  // Remembered only on success, so after a failure update still sees a difference and tries again.
  if (check("alSource (voice settings)")) applied_[std::size_t(voice)] = params;
}

bool OpenAlBackend::start(int voice, const std::shared_ptr<const host::ClipData>& clip,
                          const VoiceParams& params) {
  const ALuint source = sources_.at(std::size_t(voice));
  // OpenAL does not let a playing source change its buffer, so it is stopped and emptied first.
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  check("alSourceStop");
  const ALuint buffer = bufferFor(clip);
  if (buffer == 0) return false;
  alSourcei(source, AL_BUFFER, ALint(buffer));
  if (!check("alSourcei (AL_BUFFER)")) return false;
  // Applied before playing, so the sound does not begin with the settings of the voice's previous
  // use.
  apply(voice, params);
  alSourcePlay(source);
  return check("alSourcePlay");
}

void OpenAlBackend::update(int voice, const VoiceParams& params) {
  if (!(applied_.at(std::size_t(voice)) == params)) apply(voice, params);
}

void OpenAlBackend::stop(int voice) {
  const ALuint source = sources_.at(std::size_t(voice));
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  check("alSourceStop");
}

bool OpenAlBackend::playing(int voice) {
  ALint state = AL_STOPPED;
  alGetSourcei(sources_.at(std::size_t(voice)), AL_SOURCE_STATE, &state);
  // A failed query counts as not playing, which makes the world free the voice.
  return check("alGetSourcei (AL_SOURCE_STATE)") && state == AL_PLAYING;
}

void OpenAlBackend::setListener(glm::vec3 position, glm::vec3 forward, glm::vec3 up) {
  const glm::vec3 p = toAl(position), f = toAl(forward), u = toAl(up);
  // OpenAL takes forward and up as one array of six. Facing +z becomes (0, 0, -1) there, since
  // toAl flips z.
  const ALfloat orientation[6] = {f.x, f.y, f.z, u.x, u.y, u.z};
  alListener3f(AL_POSITION, p.x, p.y, p.z);
  alListenerfv(AL_ORIENTATION, orientation);
  check("alListener");
}

}  // namespace engine
