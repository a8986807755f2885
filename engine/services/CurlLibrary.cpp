#include "engine/services/CurlLibrary.h"

#include <mutex>

#include "engine/services/Log.h"

#ifdef ENGINE_CURL_ON_DEMAND
#include <dlfcn.h>
#endif

namespace engine {
namespace {

#ifdef ENGINE_CURL_ON_DEMAND
// libcurl's ABI has been version 4 since 2006.
constexpr const char* kCurlLibraryName = "libcurl.so.4";

template <typename Function>
bool find(void* library, const char* name, Function& into) {
    into = reinterpret_cast<Function>(dlsym(library, name));
    if (!into)
        log("http: %s has no %s; no request can be made", kCurlLibraryName, name);
    return into != nullptr;
}

bool load(CurlLibrary& curl) {
    // Kept open for the rest of the program: transfers may be under way on any worker.
    void* library = dlopen(kCurlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        log("http: cannot open %s (%s); no request can be made", kCurlLibraryName, why ? why : "?");
        return false;
    }
    return find(library, "curl_global_init", curl.globalInit) &&
           find(library, "curl_easy_init", curl.easyInit) &&
           find(library, "curl_easy_setopt", curl.easySetopt) &&
           find(library, "curl_easy_getinfo", curl.easyGetinfo) &&
           find(library, "curl_easy_strerror", curl.easyStrerror) &&
           find(library, "curl_easy_cleanup", curl.easyCleanup) &&
           find(library, "curl_multi_init", curl.multiInit) &&
           find(library, "curl_multi_add_handle", curl.multiAddHandle) &&
           find(library, "curl_multi_perform", curl.multiPerform) &&
           find(library, "curl_multi_poll", curl.multiPoll) &&
           find(library, "curl_multi_info_read", curl.multiInfoRead) &&
           find(library, "curl_multi_remove_handle", curl.multiRemoveHandle) &&
           find(library, "curl_multi_cleanup", curl.multiCleanup) &&
           find(library, "curl_slist_append", curl.slistAppend) &&
           find(library, "curl_slist_free_all", curl.slistFreeAll);
}
#else
bool load(CurlLibrary& curl) {
    curl = CurlLibrary{curl_global_init,   curl_easy_init,    curl_easy_setopt,     curl_easy_getinfo,
                       curl_easy_strerror, curl_easy_cleanup, curl_multi_init,      curl_multi_add_handle,
                       curl_multi_perform, curl_multi_poll,   curl_multi_info_read, curl_multi_remove_handle,
                       curl_multi_cleanup, curl_slist_append, curl_slist_free_all};
    return true;
}
#endif

}  // namespace

const CurlLibrary* curlLibrary() {
    static CurlLibrary curl{};
    static const CurlLibrary* ready = nullptr;
    static std::once_flag opened;
    std::call_once(opened, [] {
        if (!load(curl))
            return;
        if (curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            log("http: libcurl would not initialise; no request can be made");
            return;
        }
        ready = &curl;
    });
    return ready;
}

}  // namespace engine
