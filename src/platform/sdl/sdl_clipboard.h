#pragma once
// The desktop's clipboard through SDL, for engine::Clipboard.

#include "engine/clipboard.h"

namespace platform {

class SdlClipboard final : public engine::ClipboardBackend {
 public:
  std::string GetText() override;
  bool SetText(const std::string& text) override;
};

}  // namespace platform
