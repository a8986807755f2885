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

// A static Java method found by class, name and signature. Owns a local reference to the class.
class StaticMethod {
public:
    StaticMethod() = default;
    ~StaticMethod();
    StaticMethod(const StaticMethod&) = delete;
    StaticMethod& operator=(const StaticMethod&) = delete;

    // Looks the method up; false (with any Java exception cleared) when the class or method is missing.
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
