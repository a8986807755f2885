#pragma once

#include <memory>

#include "engine/services/SettingsStorage.h"

namespace engine {

// The settings store's files in the page: a folder of emscripten's file system backed by IndexedDB
// (IDBFS). Files are written in memory; IndexedDB gets them when the folder is synced to it, which this
// storage asks for after every sync the store makes (so a flush the store calls durable reaches
// IndexedDB), and which the page asks for again before it is hidden.
std::unique_ptr<SettingsStorage> makeIdbfsSettingsStorage();

// Starts writing the page's IDBFS folders to IndexedDB (FS.syncfs). Calls made while a write runs
// start one more write when it is done. Any thread.
void persistWebStorage();

}  // namespace engine
