/*
 * Passes storage requests to the page's Module.bsStorage object, limiting how often copies start;
 * without that object, storage counts as not working.
 */
#include "platform/web/web_storage.h"

#include <emscripten/emscripten.h>

namespace platform {
namespace {

EM_JS(void, bs_storage_sync, (), {
  if (Module.bsStorage) Module.bsStorage.sync();
});

EM_JS(int, bs_storage_works, (), { return Module.bsStorage && Module.bsStorage.works ? 1 : 0; });

}  // namespace

void PersistStorage(double now) {
  // Far in the past, so the first call is not held back.
  static double last = -1e9;
  if (now - last < kPersistSeconds) return;
  last = now;
  bs_storage_sync();
}

bool StorageWorks() { return bs_storage_works() != 0; }

}  // namespace platform
