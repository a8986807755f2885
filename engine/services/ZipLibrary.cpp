#include "engine/services/ZipLibrary.h"

#include "engine/services/Log.h"
#include "engine/services/SharedLibrary.h"

namespace engine {
namespace {

#ifdef ENGINE_LIBRARIES_ON_DEMAND
std::unique_ptr<const ZipLibrary> linkedOrOpened() {
    // The soname of the libzip these headers belong to (Debian's libzip4).
    return openZipLibrary("libzip.so.4");
}
#else
std::unique_ptr<const ZipLibrary> linkedOrOpened() {
    return std::make_unique<const ZipLibrary>(
        ZipLibrary{zip_open, zip_discard, zip_error_init_with_code, zip_error_strerror, zip_error_fini,
                   zip_strerror, zip_name_locate, zip_stat_init, zip_stat_index, zip_fopen_index, zip_fread,
                   zip_file_get_error, zip_fclose});
}
#endif

}  // namespace

std::unique_ptr<const ZipLibrary> openZipLibrary(const char* fileName) {
    const SharedLibrary library = SharedLibrary::open(fileName, "assets");
    ZipLibrary zip{};
    const bool found =
        library.find("zip_open", zip.open) && library.find("zip_discard", zip.discard) &&
        library.find("zip_error_init_with_code", zip.errorInitWithCode) &&
        library.find("zip_error_strerror", zip.errorStrerror) &&
        library.find("zip_error_fini", zip.errorFini) && library.find("zip_strerror", zip.strerror) &&
        library.find("zip_name_locate", zip.nameLocate) && library.find("zip_stat_init", zip.statInit) &&
        library.find("zip_stat_index", zip.statIndex) && library.find("zip_fopen_index", zip.fopenIndex) &&
        library.find("zip_fread", zip.fread) && library.find("zip_file_get_error", zip.fileGetError) &&
        library.find("zip_fclose", zip.fclose);
    if (!found) {
        log("assets: without %s no archive can be opened", fileName);
        return nullptr;
    }
    return std::make_unique<const ZipLibrary>(zip);
}

const ZipLibrary* zipLibrary() {
    // Set up by the first caller while any others wait. Never destroyed: the archive FileUtils holds, a
    // static made before this one, is closed through it after this one would have gone.
    static const ZipLibrary* const zip = linkedOrOpened().release();
    return zip;
}

}  // namespace engine
