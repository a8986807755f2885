// libbingo_jni_probe: makes the game's side of every com.vantorek.bingo.U call through the same JNI
// platform host the game library uses, so that the JVM test can check each method's name, signature
// and argument against a real VM. A test library only; the app never loads it.
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "JniPlatformHost.h"
#include "JniSupport.h"
#include "app/PlatformAPI.h"

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    bingojni::setJavaVM(vm);
    if (JNIEnv* env = bingojni::threadEnv()) {
        bingojni::cacheClasses(env);
    }
    PlatformAPI::setHost(&JniPlatformHost::shared());
    return JNI_VERSION_1_4;
}

// Calls the ten host methods once each (eventLog twice: an id and the empty id); returns getImei's
// answer as the game read it.
JNIEXPORT jstring JNICALL Java_com_vantorek_bingo_HostMethodProbe_callEveryHostMethod(JNIEnv* env, jclass) {
    PlatformAPI::buyIAP(111);
    PlatformAPI::showRateDlg(3);
    PlatformAPI::setMultiTouchEnable(true);
    PlatformAPI::setMultiTouchEnable(false);
    PlatformAPI::eventLog("BTN_SELECT_STAGE_12");
    PlatformAPI::eventLog("");
    PlatformAPI::initTapjoy();
    PlatformAPI::feedback();
    PlatformAPI::onClickPokerADS();
    PlatformAPI::onClickSlotADS();
    PlatformAPI::onClickFreeCredit();
    const std::string key = PlatformAPI::getKey();
    return bingojni::newJavaString(env, key);
}

// An event id of arbitrary bytes (not necessarily UTF-8) reaches the host as a string, never as a crash.
JNIEXPORT void JNICALL Java_com_vantorek_bingo_HostMethodProbe_logEventBytes(JNIEnv* env, jclass,
                                                                             jbyteArray bytes) {
    std::string id;
    if (bytes != nullptr) {
        const jsize length = env->GetArrayLength(bytes);
        id.resize(static_cast<size_t>(length));
        env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(id.data()));
    }
    PlatformAPI::eventLog(id);
}

// A host call from a native thread the VM has never seen: attached on first use, detached at its end.
JNIEXPORT void JNICALL Java_com_vantorek_bingo_HostMethodProbe_feedbackFromNativeThread(JNIEnv*, jclass) {
    std::thread([] { PlatformAPI::feedback(); }).join();
}

// Host calls from a thread native code started: it attaches itself on its first call and uses the
// classes cached at load, whatever class loader the VM would give it.
JNIEXPORT jstring JNICALL Java_com_vantorek_bingo_HostMethodProbe_hostCallsFromNativeThread(JNIEnv* env,
                                                                                            jclass) {
    std::string key;
    std::thread([&key] {
        PlatformAPI::feedback();
        PlatformAPI::eventLog("NATIVE_THREAD");
        key = PlatformAPI::getKey();
    }).join();
    return bingojni::newJavaString(env, key);
}

// Ends the process the way an Android app's process ends: killed, without the static destructors of
// a normal exit (those would run on a VM thread while the game's objects belong to the rendering
// thread, which the VM has joined in a way no native code sees).
JNIEXPORT void JNICALL Java_com_vantorek_bingo_HostMethodProbe_endProcess(JNIEnv*, jclass, jint code) {
    std::fflush(nullptr);
    std::_Exit(static_cast<int>(code));
}

}  // extern "C"
