#include "engine/services/SharedLibrary.h"

#include <dlfcn.h>

#include "engine/services/Log.h"

namespace engine {

SharedLibrary SharedLibrary::open(const char* fileName, const char* purpose) {
    // RTLD_LOCAL: its symbols stay out of the way of everything loaded after it.
    void* handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        log("%s: cannot open %s (%s)", purpose, fileName, why ? why : "no reason given");
    }
    return SharedLibrary(handle, fileName, purpose);
}

void* SharedLibrary::address(const char* symbol) const {
    if (!m_handle)
        return nullptr;
    void* found = dlsym(m_handle, symbol);
    if (!found)
        log("%s: %s has no %s", m_purpose, m_fileName, symbol);
    return found;
}

}  // namespace engine
