#pragma once

#include <zip.h>

#include <memory>

namespace engine {

// The libzip functions the archive reader calls. Where libzip is opened on demand
// (ENGINE_LIBRARIES_ON_DEMAND, set by the build: a desktop program, which would otherwise load libzip and
// libbz2 at its start for a pack that is most often a folder), the first archive opened opens it; elsewhere
// (a statically linked phone library) they are the linked functions.
struct ZipLibrary {
    decltype(&zip_open) open;
    decltype(&zip_discard) discard;
    decltype(&zip_error_init_with_code) errorInitWithCode;
    decltype(&zip_error_strerror) errorStrerror;
    decltype(&zip_error_fini) errorFini;
    decltype(&zip_strerror) strerror;
    decltype(&zip_name_locate) nameLocate;
    decltype(&zip_stat_init) statInit;
    decltype(&zip_stat_index) statIndex;
    decltype(&zip_fopen_index) fopenIndex;
    decltype(&zip_fread) fread;
    decltype(&zip_file_get_error) fileGetError;
    decltype(&zip_fclose) fclose;
};

// libzip, set up once (thread-safe); nullptr when it cannot be opened or lacks a function (log lines say
// which), so that every archive fails to open instead.
const ZipLibrary* zipLibrary();

// libzip opened from `fileName` as the dynamic linker finds it, its functions looked up; nullptr, with
// log lines, when it cannot be opened or lacks one.
std::unique_ptr<const ZipLibrary> openZipLibrary(const char* fileName);

}  // namespace engine
