#pragma once

#include <jni.h>

#include <string>

// The Java VM the library was loaded into, and what every JNI call needs around it.
namespace bingojni {

void setJavaVM(JavaVM* vm);
JavaVM* javaVM();

// The calling thread's JNI environment (version 1.4). A native thread that is not attached yet is
// attached, and detached again when it ends. nullptr when no VM is known or attaching fails.
JNIEnv* threadEnv();

// The Java classes native code calls: the app's platform class and java/lang/String.
inline constexpr const char* kHostClassName = "com/vantorek/bingo/U";
inline constexpr const char* kStringClassName = "java/lang/String";

// Looks the classes above up and keeps them as global references for the life of the process. Called
// from JNI_OnLoad, which runs with the class loader of the class that loaded the library: a thread
// that native code attaches later gets the system class loader, which on a phone cannot see the app's
// classes, so every later call uses these references instead of FindClass. A class that is not found
// logs one line; calls to it are then skipped.
void cacheClasses(JNIEnv* env);
// The cached reference of one of the classes above; nullptr (one log line) when it was not found at load.
jclass cachedClass(const char* className);

// A static Java method found by class (one of the cached ones), name and signature.
class StaticMethod {
public:
    StaticMethod() = default;
    StaticMethod(const StaticMethod&) = delete;
    StaticMethod& operator=(const StaticMethod&) = delete;

    // Looks the method up; false (with any Java exception cleared) when the class or method is missing.
    // classRef is then the cached global reference.
    bool find(const char* className, const char* methodName, const char* signature);

    JNIEnv* env = nullptr;
    jclass classRef = nullptr;
    jmethodID method = nullptr;
};

// Clears a pending Java exception (one log line naming `where`); true when there was one.
bool clearPendingException(JNIEnv* env, const char* where);

// A new Java string of `bytes` decoded as UTF-8 (any byte sequence is safe; bad sequences become
// replacement characters). nullptr on failure.
jstring newJavaString(JNIEnv* env, const std::string& bytes);

// The bytes of `text` encoded as UTF-8 through String.getBytes("utf-8"); empty for null.
std::string utf8Bytes(JNIEnv* env, jstring text);

}  // namespace bingojni
