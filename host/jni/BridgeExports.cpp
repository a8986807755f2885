// The native methods of com.vantorek.bingo.C and the library's load hook.
#include <jni.h>

#include "JniLog.h"
#include "JniPlatformHost.h"
#include "JniSupport.h"
#include "app/HostCallBridge.h"
#include "app/PlatformAPI.h"
#include "engine/services/Log.h"
#include "persist/SaveCipher.h"

extern "C" {

// The engine's log goes to the platform's log before anything is logged; the classes the game calls
// are cached while the loading class's class loader is the one FindClass uses.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    engine::setPlatformLog(&bingojni::SystemLog::shared());
    // Where libcrypto is opened at run time rather than linked, a library that cannot open it refuses
    // to load, as it would if libcrypto were linked and missing: a game whose save can be neither read
    // nor written would show a wallet of nothing and drop what the player earns or buys.
    if (!SaveCipher::prepareBlocks()) {
        engine::log("jni: the save's cipher cannot run; the library does not load");
        return JNI_ERR;
    }
    bingojni::setJavaVM(vm);
    if (JNIEnv* env = bingojni::threadEnv()) {
        bingojni::cacheClasses(env);
    }
    PlatformAPI::setHost(&JniPlatformHost::shared());
    return JNI_VERSION_1_4;
}

// a(int): a store purchase has completed.
JNIEXPORT void JNICALL Java_com_vantorek_bingo_C_a(JNIEnv* /*env*/, jobject /*caller*/, jint index) {
    HostCallBridge::purchaseCompleted(static_cast<int>(index));
}

// b(int): the host grants free credits.
JNIEXPORT void JNICALL Java_com_vantorek_bingo_C_b(JNIEnv* /*env*/, jobject /*caller*/, jint amount) {
    HostCallBridge::freeCreditsGranted(static_cast<int>(amount));
}

// c(): the player's summary text; null when there is no environment or the game thread did not answer.
JNIEXPORT jstring JNICALL Java_com_vantorek_bingo_C_c(JNIEnv* env, jobject /*caller*/) {
    if (env == nullptr) {
        return nullptr;
    }
    auto text = HostCallBridge::playerSummary();
    if (!text) {
        return nullptr;
    }
    return env->NewStringUTF(text->c_str());
}

}  // extern "C"
