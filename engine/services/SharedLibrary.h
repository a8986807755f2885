#pragma once

namespace engine {

// A shared library opened while the program runs rather than by the dynamic linker at its start, for
// what a desktop program needs only later or off its main thread (libcurl at the first request, OpenAL
// at the first sound, libzip for a pack in an archive). Kept open until the program ends: its
// functions may be running on any thread until then.
class SharedLibrary {
public:
    // Opens `fileName` as the dynamic linker finds it (e.g. "libopenal.so.1"). When it cannot, the
    // library is not open and one log line, beginning with `purpose` ("audio", "http"...), says why.
    static SharedLibrary open(const char* fileName, const char* purpose);

    bool isOpen() const { return m_handle != nullptr; }
    const char* fileName() const { return m_fileName; }

    // Points `into` at the function `symbol`; false (and `into` null), with one log line, when the
    // library is not open or has no such function.
    template <typename Function>
    bool find(const char* symbol, Function& into) const {
        into = reinterpret_cast<Function>(address(symbol));
        return into != nullptr;
    }

private:
    SharedLibrary(void* handle, const char* fileName, const char* purpose)
        : m_handle(handle), m_fileName(fileName), m_purpose(purpose) {}
    void* address(const char* symbol) const;

    void* m_handle;
    const char* m_fileName;
    const char* m_purpose;
};

}  // namespace engine
