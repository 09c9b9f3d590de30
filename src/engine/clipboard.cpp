#include "engine/clipboard.h"

namespace engine {

namespace {

struct State {
  ClipboardBackend* backend = nullptr;
  std::string memory;
};

State& state() {
  static State s;
  return s;
}

}  // namespace

std::string Clipboard::GetText() {
  State& s = state();
  return s.backend ? s.backend->GetText() : s.memory;
}

bool Clipboard::SetText(std::string_view text) {
  State& s = state();
  if (s.backend) return s.backend->SetText(std::string(text));
  s.memory = text;
  return true;
}

void Clipboard::SetBackend(ClipboardBackend* backend) {
  State& s = state();
  s.backend = backend;
  s.memory.clear();
}

}  // namespace engine
