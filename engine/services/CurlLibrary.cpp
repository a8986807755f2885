/*
 * Fills the table of libcurl functions, by lookup in a library opened at run time or straight from
 * the linked symbols, and initialises libcurl before handing the table out. The outcome of the
 * first call holds for the whole process: later callers get the same table or the same nullptr.
 */
#include "engine/services/CurlLibrary.h"

#include <mutex>

#include "engine/services/Log.h"
#include "engine/services/SharedLibrary.h"

namespace engine {
namespace {

#ifdef ENGINE_LIBRARIES_ON_DEMAND
bool load(CurlLibrary& curl) {
    // libcurl's ABI has been version 4 since 2006.
    const SharedLibrary library = SharedLibrary::open("libcurl.so.4", "http");
    // The chain stops at the first name not found, which can leave the table half filled;
    // curlLibrary() then does not publish it.
    return library.find("curl_global_init", curl.globalInit) &&
           library.find("curl_easy_init", curl.easyInit) &&
           library.find("curl_easy_setopt", curl.easySetopt) &&
           library.find("curl_easy_getinfo", curl.easyGetinfo) &&
           library.find("curl_easy_strerror", curl.easyStrerror) &&
           library.find("curl_easy_cleanup", curl.easyCleanup) &&
           library.find("curl_multi_init", curl.multiInit) &&
           library.find("curl_multi_add_handle", curl.multiAddHandle) &&
           library.find("curl_multi_perform", curl.multiPerform) &&
           library.find("curl_multi_poll", curl.multiPoll) &&
           library.find("curl_multi_info_read", curl.multiInfoRead) &&
           library.find("curl_multi_remove_handle", curl.multiRemoveHandle) &&
           library.find("curl_multi_cleanup", curl.multiCleanup) &&
           library.find("curl_slist_append", curl.slistAppend) &&
           library.find("curl_slist_free_all", curl.slistFreeAll);
}
#else
bool load(CurlLibrary& curl) {
    // The order must match the fields of CurlLibrary. The compiler does not catch every swap:
    // curl_multi_add_handle and curl_multi_remove_handle have the same signature.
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
    // Workers arriving together wait here until the first has finished. Returning early from the
    // lambda still counts as done, so a failed load is not tried again.
    std::call_once(opened, [] {
        if (!load(curl)) {
            log("http: no request can be made");
            return;
        }
        if (curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            log("http: libcurl would not initialise; no request can be made");
            return;
        }
        // Set last, so a non-null result means that both the lookup and the global initialisation
        // succeeded.
        ready = &curl;
    });
    return ready;
}

}  // namespace engine
