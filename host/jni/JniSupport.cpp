/*
 * Gives native code a JNI environment on the calling thread, with class references, method lookups
 * and string conversions built on it. setJavaVM has to come first, since threadEnv returns null
 * until a VM is stored, and cacheClasses before any lookup, since cachedClass only reads the
 * table. StaticMethod::find joins the two: environment, then class, then method id. Failures come
 * back as null, false or an empty string.
 */
#include "JniSupport.h"

#include <array>
#include <atomic>
#include <cstring>

#include "engine/services/Log.h"

namespace bingojni {

namespace {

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

thread_local AttachedThread t_attached;

// Written once while the library loads, read by any thread afterwards.
struct CachedClass {
    const char* name;
    std::atomic<jclass> ref{nullptr};
};

std::array<CachedClass, 2> g_classes{{{kHostClassName}, {kStringClassName}}};

}  // namespace

void cacheClasses(JNIEnv* env) {
    for (CachedClass& cached : g_classes) {
        // A repeated call keeps the references already held and tries again only the classes still
        // missing.
        if (cached.ref.load() != nullptr) {
            continue;
        }
        jclass local = env->FindClass(cached.name);
        if (local == nullptr) {
            // A failed FindClass leaves a Java exception pending, and it must be cleared before
            // the loop makes its next lookup.
            clearPendingException(env, cached.name);
            engine::log("jni: class %s not found at load; calls to it are skipped", cached.name);
            continue;
        }
        // FindClass returns a local reference, valid only on this thread and during this native
        // call; the global one can be used from any thread.
        cached.ref.store(static_cast<jclass>(env->NewGlobalRef(local)));
        env->DeleteLocalRef(local);
    }
}

jclass cachedClass(const char* className) {
    for (const CachedClass& cached : g_classes) {
        if (std::strcmp(cached.name, className) == 0) {
            jclass ref = cached.ref.load();
            if (ref == nullptr) {
                engine::log("jni: class %s was not found at load", className);
            }
            return ref;
        }
    }
    engine::log("jni: class %s is not among the classes cached at load", className);
    return nullptr;
}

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
    if (state == JNI_OK) {
        return static_cast<JNIEnv*>(env);
    }
    // Attaching helps only a detached thread; any other state, such as an unsupported version,
    // ends here.
    if (state != JNI_EDETACHED) {
        engine::log("jni: no environment for this thread (%d)", static_cast<int>(state));
        return nullptr;
    }
    if (vm->AttachCurrentThread(&env, nullptr) != JNI_OK) {
        engine::log("jni: cannot attach this thread");
        return nullptr;
    }
    // Set only after a successful attach, so the destructor detaches just those threads. Later
    // calls on this thread return early with JNI_OK.
    t_attached.vm = vm;
    return static_cast<JNIEnv*>(env);
}

// Fields are filled step by step, so after false `env` and `classRef` may already be set: rely on
// the result. The environment belongs to the calling thread, so use the object only there.
bool StaticMethod::find(const char* className, const char* methodName, const char* signature) {
    env = threadEnv();
    if (env == nullptr) {
        return false;
    }
    classRef = cachedClass(className);
    if (classRef == nullptr) {
        return false;
    }
    method = env->GetStaticMethodID(classRef, methodName, signature);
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
    engine::log("jni: Java exception cleared after %s", where);
    return true;
}

jstring newJavaString(JNIEnv* env, const std::string& bytes) {
    // String(byte[], String) rather than NewStringUTF: the latter needs modified UTF-8 and aborts the VM
    // on anything else.
    jclass stringClass = cachedClass(kStringClassName);
    if (env == nullptr || stringClass == nullptr) {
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
    // One check covers all the calls above, since a failed lookup or allocation also leaves its
    // exception pending.
    if (clearPendingException(env, "new String")) {
        result = nullptr;
    }
    if (charset != nullptr) {
        // A thread attached from native code has no return to Java that would free its local
        // references, so they are released here. The returned string is a local reference too,
        // left to the caller.
        env->DeleteLocalRef(charset);
    }
    if (array != nullptr) {
        env->DeleteLocalRef(array);
    }
    return result;
}

// Goes through getBytes because JNI's own UTF functions give modified UTF-8: a character above
// U+FFFF would take 6 bytes there instead of 4.
std::string utf8Bytes(JNIEnv* env, jstring text) {
    if (env == nullptr || text == nullptr) {
        return {};
    }
    std::string result;
    jclass stringClass = cachedClass(kStringClassName);
    if (stringClass == nullptr) {
        return {};
    }
    jmethodID getBytes = env->GetMethodID(stringClass, "getBytes", "(Ljava/lang/String;)[B");
    jstring charset = env->NewStringUTF("utf-8");
    if (getBytes != nullptr && charset != nullptr) {
        auto array = static_cast<jbyteArray>(env->CallObjectMethod(text, getBytes, charset));
        // The exception check comes first, as the array may be read only once nothing is pending.
        if (!clearPendingException(env, "getBytes") && array != nullptr) {
            const jsize length = env->GetArrayLength(array);
            result.resize(static_cast<size_t>(length));
            env->GetByteArrayRegion(array, 0, length, reinterpret_cast<jbyte*>(result.data()));
        }
        if (array != nullptr) {
            env->DeleteLocalRef(array);
        }
    }
    // Catches a failed method lookup or charset string, which skips the block above.
    clearPendingException(env, "getBytes");
    if (charset != nullptr) {
        env->DeleteLocalRef(charset);
    }
    return result;
}

}  // namespace bingojni
