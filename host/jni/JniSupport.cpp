/*
 * Lets native code on any thread reach Java through the VM stored at load time. threadEnv finds or
 * creates the thread's environment, StaticMethod builds a callable lookup on top of it, and the
 * string helpers convert text through byte arrays. Local references are released explicitly,
 * because a thread that stays in native code has no return to Java that would free them.
 */
#include "JniSupport.h"

#include <atomic>

#include "engine/services/Log.h"

namespace bingojni {

namespace {

// Atomic because the thread that stores the VM need not be one of those that later read it.
std::atomic<JavaVM*> g_vm{nullptr};

// Detaches, at thread exit, a thread that threadEnv() attached (never one the VM started itself).
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm != nullptr) {
            vm->DetachCurrentThread();
        }
    }
};

// One per thread. Its destructor runs as the thread ends, which is when the VM requires an
// attached native thread to have detached.
thread_local AttachedThread t_attached;

}  // namespace

void setJavaVM(JavaVM* vm) {
    g_vm.store(vm);
}

JavaVM* javaVM() {
    return g_vm.load();
}

JNIEnv* threadEnv() {
    JavaVM* vm = javaVM();
    if (vm == nullptr) {
        return nullptr;
    }
    void* env = nullptr;
    const jint state = vm->GetEnv(&env, JNI_VERSION_1_4);
    // Already attached, by the VM or by an earlier call here. t_attached is left alone, so a
    // thread that Java owns is not detached by this code.
    if (state == JNI_OK) {
        return static_cast<JNIEnv*>(env);
    }
    if (state != JNI_EDETACHED) {
        engine::log("jni: no environment for this thread (%d)", static_cast<int>(state));
        return nullptr;
    }
    if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) {
        engine::log("jni: cannot attach this thread");
        return nullptr;
    }
    // Recorded only after a successful attach; this is what arms the detach at thread exit.
    t_attached.vm = vm;
    return static_cast<JNIEnv*>(env);
}

// Runs with the environment that find stored. Environments and local references belong to one
// thread, so the object must be destroyed on the thread that called find.
StaticMethod::~StaticMethod() {
    if (env != nullptr && classRef != nullptr) {
        env->DeleteLocalRef(classRef);
    }
}

bool StaticMethod::find(const char* className, const char* methodName, const char* signature) {
    env = threadEnv();
    if (env == nullptr) {
        return false;
    }
    classRef = env->FindClass(className);
    if (classRef == nullptr) {
        clearPendingException(env, className);
        return false;
    }
    method = env->GetStaticMethodID(classRef, methodName, signature);
    // classRef stays set on this path, and the destructor still releases it.
    if (method == nullptr) {
        clearPendingException(env, methodName);
        return false;
    }
    return true;
}

bool clearPendingException(JNIEnv* env, const char* where) {
    if (env == nullptr || !env->ExceptionCheck()) {
        return false;
    }
    env->ExceptionClear();
    // Logged after the clear, so the logger runs with no exception pending.
    engine::log("jni: Java exception cleared after %s", where);
    return true;
}

jstring newJavaString(JNIEnv* env, const std::string& bytes) {
    // String(byte[], String) rather than NewStringUTF: the latter needs modified UTF-8 and aborts the VM
    // on anything else.
    jclass stringClass = env->FindClass("java/lang/String");
    if (stringClass == nullptr) {
        clearPendingException(env, "java/lang/String");
        return nullptr;
    }
    jstring result = nullptr;
    jmethodID constructor = env->GetMethodID(stringClass, "<init>", "([BLjava/lang/String;)V");
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    jstring charset = env->NewStringUTF("utf-8");
    if (constructor != nullptr && array != nullptr && charset != nullptr) {
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                                reinterpret_cast<const jbyte*>(bytes.data()));
        result = static_cast<jstring>(env->NewObject(stringClass, constructor, array, charset));
    }
    // One check covers the constructor lookup, both allocations and the construction itself; after
    // any exception the result is discarded.
    if (clearPendingException(env, "new String")) {
        result = nullptr;
    }
    if (charset != nullptr) {
        env->DeleteLocalRef(charset);
    }
    if (array != nullptr) {
        env->DeleteLocalRef(array);
    }
    env->DeleteLocalRef(stringClass);
    return result;
}

std::string utf8Bytes(JNIEnv* env, jstring text) {
    if (env == nullptr || text == nullptr) {
        return {};
    }
    std::string result;
    jclass stringClass = env->FindClass("java/lang/String");
    if (stringClass == nullptr) {
        clearPendingException(env, "java/lang/String");
        return {};
    }
    jmethodID getBytes = env->GetMethodID(stringClass, "getBytes", "(Ljava/lang/String;)[B");
    jstring charset = env->NewStringUTF("utf-8");
    if (getBytes != nullptr && charset != nullptr) {
        auto array = static_cast<jbyteArray>(env->CallObjectMethod(text, getBytes, charset));
        if (!clearPendingException(env, "getBytes") && array != nullptr) {
            const jsize length = env->GetArrayLength(array);
            // Sized from the Java array, since the byte count can exceed the character count: a
            // one-character "é" gives 2 bytes. The region copy then fills the string in place,
            // without a terminator being involved.
            result.resize(static_cast<size_t>(length));
            env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(result.data()));
        }
        if (array != nullptr) {
            env->DeleteLocalRef(array);
        }
    }
    // Catches what the inner check didn't see, such as a failed method lookup or charset string.
    // After an exception from getBytes itself it finds nothing left to clear.
    clearPendingException(env, "getBytes");
    if (charset != nullptr) {
        env->DeleteLocalRef(charset);
    }
    env->DeleteLocalRef(stringClass);
    return result;
}

}  // namespace bingojni
