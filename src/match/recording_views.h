#pragma once
// What the view factories that record a battle (BattleStats, UnitWatch)
// share: a pool of their recording views, recycled after OnDestroyUnit, and
// the ring of hits waiting to be credited to a unit.

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

// Views are made on demand and kept for the factory's life; a released one
// serves the next unit, so a long battle allocates no more views than were
// ever alive at once.
template <typename View>
class RecordingViewPool {
 public:
  template <typename Owner>
  View* Take(Owner& owner) {
    if (_free.empty()) {
      _owned.push_back(std::make_unique<View>(owner));
      return _owned.back().get();
    }
    View* view = _free.back();
    _free.pop_back();
    return view;
  }
  void Release(View* view) { _free.push_back(view); }

 private:
  std::vector<std::unique_ptr<View>> _owned;
  std::vector<View*> _free;
};

// The firers of the rounds that exploded on a unit and have not hit it yet.
// A unit rarely has more than a few landing in one frame; an overflow only
// loses the attribution of the oldest. Commands run last in, first out, so
// the newest comes out first.
template <typename T>
class PendingHits {
 public:
  static constexpr int kSize = 8;

  void Push(T firer) {
    _ring[Slot(_count)] = firer;
    if (_count < kSize) {
      ++_count;
    } else {
      _start = (_start + 1) % kSize;
    }
  }
  // False when nothing is waiting.
  bool TakeNewest(T& firer) {
    if (_count == 0) return false;
    --_count;
    firer = _ring[Slot(_count)];
    return true;
  }
  void Clear() {
    _start = 0;
    _count = 0;
  }

 private:
  size_t Slot(int i) const { return static_cast<size_t>((_start + i) % kSize); }

  std::array<T, kSize> _ring{};
  int _start = 0;
  int _count = 0;
};
