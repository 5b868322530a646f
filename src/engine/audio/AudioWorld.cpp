/*
 * Keeps one record per audio source and one per backend voice, joined by slot numbers:
 * source.audioSlot finds the source's record, and each busy voice names the slot it plays for.
 * Starting a sound goes from play or playOneShot through startVoice, which takes a voice, fills
 * its record and hands the backend the values paramsOf computes. lateFrame then moves the
 * listener, follows changes in the sources, updates the busy voices and frees the ended ones.
 * Whatever ends a voice goes through releaseVoice, so the backend, the voice record and the
 * source's ownVoice stay in step.
 */
#include "engine/audio/AudioWorld.h"

#include "engine/audio/ClipData.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/core/Slots.h"
#include "host/Log.h"

namespace engine {
namespace {

// 0..1; NaN reads as 0.
float unit(float value) {
  // Comparisons with NaN are false, so the negated test catches NaN together with zero and
  // negatives.
  if (!(value > 0.0f)) return 0.0f;
  return value < 1.0f ? value : 1.0f;
}

}  // namespace

AudioWorld::AudioWorld(Engine& engine, AudioOutput output) : engine_(engine) {
  if (output == AudioOutput::Device) {
    std::string error;
    backend_ = OpenAlBackend::open(kVoices, error);
    if (backend_) {
      host::log::info("audio: playing through " + backend_->name() + " with " +
                      std::to_string(backend_->voiceCount()) + " voices");
      if (backend_->voiceCount() < kVoices)
        host::log::warning("audio: the sound device gives " +
                           std::to_string(backend_->voiceCount()) + " of " +
                           std::to_string(kVoices) + " voices");
    } else {
      host::log::warning("audio: " + error + "; the game runs silent");
    }
  }
  // Reached for silent output and for a device that did not open, so backend_ is set from here on.
  // The lambda holds a reference to the engine's clock and reads the current time at each call.
  if (!backend_)
    backend_ = std::make_unique<NullAudioBackend>(
        kVoices, [&clock = engine_.clock()] { return clock.realTime; });
  // Sized by what the backend really gives: with 16 voices from the device, indices 16 to 31 are
  // never handed out.
  voices_.resize(std::size_t(backend_->voiceCount()));
}

// Members are destroyed in reverse order, so voices_ would drop its clips before backend_ had
// ended their sounds. Releasing the voices here keeps the stop first.
AudioWorld::~AudioWorld() {
  for (int voice = 0; voice < int(voices_.size()); ++voice)
    if (voices_[std::size_t(voice)].source) releaseVoice(voice);
}

// ---- Sources

AudioWorld::SourceRec* AudioWorld::record(const host::AudioSource& source) {
  // The slot number alone proves nothing, since slots are reused. The record counts only if its
  // ref leads back to this very source; slot 0 means not joined.
  const std::uint32_t slot = source.audioSlot;
  if (slot == 0 || slot >= sources_.size()) return nullptr;
  SourceRec& rec = sources_[slot];
  return rec.ref.get() == &source ? &rec : nullptr;
}

const AudioWorld::SourceRec* AudioWorld::record(const host::AudioSource& source) const {
  return const_cast<AudioWorld*>(this)->record(source);
}

// Joining twice returns the existing record. canPlay is taken as it stands now, and lateFrame
// starts playOnAwake only on a later change from false to true.
AudioWorld::SourceRec& AudioWorld::join(host::AudioSource& source) {
  if (SourceRec* rec = record(source)) return *rec;
  const std::uint32_t slot = takeSlot(sources_, freeSources_);
  SourceRec& rec = sources_[slot];
  rec = SourceRec{};
  rec.ref = host::Ref<host::AudioSource>(source);
  rec.object = source.object();
  rec.canPlay = canPlay(source);
  source.audioSlot = slot;
  return rec;
}

void AudioWorld::addSource(host::AudioSource& source) { join(source); }

bool AudioWorld::canPlay(const host::AudioSource& source) const {
  return engine_.objects().inPlay(source);
}

// The voices go first: releaseVoice still needs the record, and a voice left with this number
// would pass to the slot's next source. The blank record has no generation, which is how lateFrame
// knows a free slot.
void AudioWorld::removeSource(std::uint32_t slot) {
  releaseVoicesOf(slot);
  sources_[slot] = SourceRec{};
  freeSources_.push_back(slot);
}

// Slot 0 is never a source: 5 slots with 2 free make 5 - 1 - 2 = 2 sources.
std::size_t AudioWorld::sourceCount() const { return sources_.size() - 1 - freeSources_.size(); }

// ---- Voices

int AudioWorld::voicesInUse() const {
  int n = 0;
  for (const VoiceRec& voice : voices_) n += voice.source != 0;
  return n;
}

void AudioWorld::releaseVoice(int voice) {
  VoiceRec& rec = voices_[std::size_t(voice)];
  backend_->stop(voice);  // before the clip goes: the backend may hold a buffer made from it
  // Only the voice of the source's own clip is noted there; releasing a one-shot leaves ownVoice
  // alone.
  if (rec.source < sources_.size() && sources_[rec.source].ownVoice == voice)
    sources_[rec.source].ownVoice = -1;
  rec = VoiceRec{};
}

void AudioWorld::releaseVoicesOf(std::uint32_t slot) {
  for (int voice = 0; voice < int(voices_.size()); ++voice)
    if (voices_[std::size_t(voice)].source == slot) releaseVoice(voice);
}

// The first idle voice wins. With none idle, the one-shot with the lowest order gives way: among
// one-shots 7, 4 and 9 it is 4, even if an own clip has order 2, because own clips are never cut
// off.
int AudioWorld::takeVoice(const host::AudioSource& forSource) {
  int oldestOneShot = -1;
  for (int voice = 0; voice < int(voices_.size()); ++voice) {
    const VoiceRec& rec = voices_[std::size_t(voice)];
    if (rec.source == 0) return voice;
    if (rec.oneShot && (oldestOneShot < 0 || rec.order < voices_[std::size_t(oldestOneShot)].order))
      oldestOneShot = voice;
  }
  if (oldestOneShot >= 0) {
    if (!reportedCutOff_) {
      reportedCutOff_ = true;
      host::log::warning("audio: all " + std::to_string(voices_.size()) +
                         " voices are busy; the oldest one-shot is cut off for a new sound "
                         "(reported once)");
    }
    releaseVoice(oldestOneShot);
    return oldestOneShot;
  }
  if (!reportedNoVoice_) {
    reportedNoVoice_ = true;
    host::log::warning("audio: all " + std::to_string(voices_.size()) +
                       " voices play sources' own clips; " + forSource.object().name() +
                       " plays nothing (reported once)");
  }
  return -1;
}

int AudioWorld::startVoice(host::AudioSource& source, std::uint32_t slot,
                           const std::shared_ptr<const host::ClipData>& clip, bool oneShot,
                           float volumeScale) {
  const int voice = takeVoice(source);
  if (voice < 0) return -1;
  // The record is filled before the backend starts, since paramsOf reads oneShot and volumeScale
  // from it. If the backend refuses, releaseVoice makes the voice idle again.
  VoiceRec& rec = voices_[std::size_t(voice)];
  rec.source = slot;
  rec.oneShot = oneShot;
  rec.volumeScale = unit(volumeScale);
  rec.clip = clip;
  rec.order = ++starts_;
  if (!backend_->start(voice, clip, paramsOf(source, rec))) {
    releaseVoice(voice);
    return -1;
  }
  return voice;
}

VoiceParams AudioWorld::paramsOf(const host::AudioSource& source, const VoiceRec& voice) const {
  VoiceParams params;
  // A one-shot multiplies both volumes: 0.8 with a scale of 0.5 gives 0.4. Its scale is fixed at
  // the start, while source.volume is read afresh on each call.
  params.gain = unit(source.volume) * (voice.oneShot ? voice.volumeScale : 1.0f);
  params.loop = !voice.oneShot && source.loop;
  const float blend = unit(source.spatialBlend);
  if (blend > 0.0f) {
    params.positioned = true;
    const glm::vec3 at = source.object().position();
    // A partial blend pulls the sound towards the listener: with the listener at x = 0, the object
    // at x = 10 and a blend of 0.25, it sounds from x = 2.5.
    params.position = blend >= 1.0f ? at : listenerPosition_ + blend * (at - listenerPosition_);
  }
  return params;
}

// ---- The components' calls

void AudioWorld::play(host::AudioSource& source) {
  SourceRec& rec = join(source);
  // These early returns come before the release below, so an empty or unloadable clip leaves the
  // sound already playing untouched.
  if (!canPlay(source) || source.clip.empty()) return;
  const host::AudioClip clip = host::AudioClip::load(source.clip);
  if (!clip) return;
  const std::uint32_t slot = source.audioSlot;
  // Playing again restarts the own clip instead of layering it. Freeing the old voice first also
  // lets the new start use it when the pool is full.
  if (rec.ownVoice >= 0) releaseVoice(rec.ownVoice);
  rec.ownVoice = startVoice(source, slot, clip.data(), false, 1.0f);
  rec.ownClip = source.clip;
}

void AudioWorld::playOneShot(host::AudioSource& source, const host::AudioClip& clip,
                             float volumeScale) {
  join(source);
  if (!canPlay(source) || !clip) return;
  // The voice number is not kept, so one-shots of one source can overlap; lateFrame frees them
  // when they end.
  startVoice(source, source.audioSlot, clip.data(), true, volumeScale);
}

void AudioWorld::stop(host::AudioSource& source) {
  // Ends the one-shots too, not just the own clip.
  if (record(source)) releaseVoicesOf(source.audioSlot);
}

bool AudioWorld::isPlaying(const host::AudioSource& source) const {
  const SourceRec* rec = record(source);
  // One-shots do not count, and an own clip that has ended counts until lateFrame frees its voice.
  return rec && rec->ownVoice >= 0;
}

void AudioWorld::clipChanged(host::AudioSource& source) {
  SourceRec* rec = record(source);
  // Compares with the clip the voice was started for, so calling this every frame does nothing
  // while the field stays the same.
  if (rec && rec->ownVoice >= 0 && !(rec->ownClip == source.clip)) releaseVoice(rec->ownVoice);
}

void AudioWorld::refresh(host::AudioSource& source) {
  if (!record(source)) return;
  for (int voice = 0; voice < int(voices_.size()); ++voice) {
    const VoiceRec& rec = voices_[std::size_t(voice)];
    if (rec.source == source.audioSlot) backend_->update(voice, paramsOf(source, rec));
  }
}

// ---- The frame

void AudioWorld::moveListener() {
  const host::Object follows = listenerFollows_ ? listenerFollows_() : host::Object();
  if (follows.alive()) {
    listenerPosition_ = follows.position();
    backend_->setListener(listenerPosition_, follows.forward(), follows.up());
  } else {
    listenerPosition_ = glm::vec3(0.0f);
    backend_->setListener(listenerPosition_, glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
  }
}

void AudioWorld::lateFrame() {
  // Must come first: paramsOf blends positions from listenerPosition_, so later it would use last
  // frame's place.
  moveListener();
  for (std::uint32_t slot = 1; slot < sources_.size(); ++slot) {
    SourceRec& rec = sources_[slot];
    if (!rec.ref.handle.generation) continue;  // a free slot
    host::AudioSource* source = rec.ref.get();
    if (!source) {
      removeSource(slot);
      continue;
    }
    const bool nowCanPlay = canPlay(*source);
    const bool wasAbleToPlay = rec.canPlay;
    rec.canPlay = nowCanPlay;
    if (!nowCanPlay) {
      // Voices are released only on the change to not playable; after that play and playOneShot
      // refuse to start new ones.
      if (wasAbleToPlay) releaseVoicesOf(slot);
      continue;
    }
    if (!wasAbleToPlay && source->playOnAwake) play(*source);
    clipChanged(*source);
  }
  for (int voice = 0; voice < int(voices_.size()); ++voice) {
    const VoiceRec& rec = voices_[std::size_t(voice)];
    if (rec.source == 0) continue;
    const host::AudioSource* source = sources_[rec.source].ref.get();
    // Fields are applied before the backend is asked whether the voice still plays, so a change to
    // loop counts in this frame's answer.
    if (source) backend_->update(voice, paramsOf(*source, rec));
    if (!source || !backend_->playing(voice)) releaseVoice(voice);
  }
}

// Matches the stored object rather than resolving the ref, so a source that is already gone is
// still found. The generation test passes over free slots.
void AudioWorld::objectRemoved(host::Object object) {
  for (std::uint32_t slot = 1; slot < sources_.size(); ++slot)
    if (sources_[slot].ref.handle.generation && sources_[slot].object == object) removeSource(slot);
}

}  // namespace engine
