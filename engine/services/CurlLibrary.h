#pragma once

#include <curl/curl.h>

namespace engine {

// The libcurl functions the HTTP transport calls. Where libcurl is opened on demand
// (ENGINE_LIBRARIES_ON_DEMAND, set by the build: a desktop program, whose window would otherwise wait for libcurl
// and the two dozen libraries it pulls in: Kerberos, LDAP, GnuTLS, SSH...), the first call opens it and looks
// the functions up; elsewhere (a statically linked phone library) they are the linked functions.
struct CurlLibrary {
    decltype(&curl_global_init) globalInit;
    decltype(&curl_easy_init) easyInit;
    decltype(&curl_easy_setopt) easySetopt;
    decltype(&curl_easy_getinfo) easyGetinfo;
    decltype(&curl_easy_strerror) easyStrerror;
    decltype(&curl_easy_cleanup) easyCleanup;
    decltype(&curl_multi_init) multiInit;
    decltype(&curl_multi_add_handle) multiAddHandle;
    decltype(&curl_multi_perform) multiPerform;
    decltype(&curl_multi_poll) multiPoll;
    decltype(&curl_multi_info_read) multiInfoRead;
    decltype(&curl_multi_remove_handle) multiRemoveHandle;
    decltype(&curl_multi_cleanup) multiCleanup;
    decltype(&curl_slist_append) slistAppend;
    decltype(&curl_slist_free_all) slistFreeAll;
};

// libcurl, initialised once (thread-safe); nullptr when it cannot be opened or lacks a function (one
// log line says which), so every request fails cleanly instead.
const CurlLibrary* curlLibrary();

}  // namespace engine
