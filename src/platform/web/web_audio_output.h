#pragma once

#include <span>
#include <vector>

#include "platform/sdl/mixer.h"
#include "platform/sdl/mixer_output.h"

namespace platform {

// The engine's audio output through the browser's Web Audio (see
// MixerOutput). Mixing happens in the frame callback: each Update mixes what
// keeps about kLatencySeconds queued and hands it to an AudioContext as one
// buffer scheduled right after the previous one, so no state is shared with
// the browser's audio thread.
//
// Browsers start an AudioContext suspended until the person touches the page
// (a click, a key, a tap); until then, and while the page is hidden, the
// voices advance by the elapsed time as if heard, so sounds still end on time.
class WebAudioOutput : public MixerOutput {
 public:
  // More than a frame of the animation callback and its jitter, so that a
  // late frame does not leave a gap.
  static constexpr double kLatencySeconds = 0.1;
  static constexpr int kChannels = 2;

  WebAudioOutput();
  // False when the browser has no Web Audio at all.
  bool HasDevice() const { return rate_ > 0; }
  void SetMasterVolume(float volume) { mixer_.SetMasterVolume(volume); }

 protected:
  void Update(std::span<Voice> voices, double seconds) override;

 private:
  int rate_;
  Mixer mixer_;
  double pending_ = 0;  // output frames of time not yet advanced
  std::vector<float> mix_;
};

}  // namespace platform
