/*
 * Carries the game's platform requests into Java through static methods of one class. Each
 * operation resolves its method anew with lookUp, calls it on the environment that the lookup
 * supplied, then clears a Java exception so that it can't disturb later JNI calls. Operations that
 * take nothing or one int share callVoid and callVoidInt; the ones that pass or return text
 * convert it through JniSupport and release their own string references.
 */
#include "JniPlatformHost.h"

#include "JniSupport.h"
#include "engine/services/Log.h"

namespace {

// Finds U.<name><signature>, logging whether it exists. PlatformAPI has already logged "jni:<name>".
bool lookUp(bingojni::StaticMethod& method, const char* name, const char* signature) {
    if (!method.find(JniPlatformHost::kHostClass, name, signature)) {
        engine::log("jni:此函数不存在");
        return false;
    }
    engine::log("jni:此函数存在");
    return true;
}

// A pending exception makes most further JNI calls illegal, so it is cleared here before control
// returns to the game. The completion line is logged whether or not Java threw.
void finishVoidCall(bingojni::StaticMethod& method, const char* name) {
    bingojni::clearPendingException(method.env, name);
    engine::log("jni-java函数执行完毕");
}

void callVoid(const char* name) {
    bingojni::StaticMethod method;
    if (lookUp(method, name, "()V")) {
        method.env->CallStaticVoidMethod(method.classRef, method.method);
        finishVoidCall(method, name);
    }
}

void callVoidInt(const char* name, int argument) {
    bingojni::StaticMethod method;
    if (lookUp(method, name, "(I)V")) {
        method.env->CallStaticVoidMethod(method.classRef, method.method, static_cast<jint>(argument));
        finishVoidCall(method, name);
    }
}

}  // namespace

JniPlatformHost& JniPlatformHost::shared() {
    // Allocated once and never deleted, so the pointer that PlatformAPI holds stays valid even
    // while static destructors run.
    static JniPlatformHost* host = new JniPlatformHost();
    return *host;
}

void JniPlatformHost::buyProduct(int index) {
    callVoidInt("buyProduct", index);
}

void JniPlatformHost::showRateDlg(int flag) {
    callVoidInt("showRateDlg", flag);
}

void JniPlatformHost::setMultiTouchEnable(int on) {
    callVoidInt("setMultiTouchEnable", on);
}

void JniPlatformHost::umenOnEvent(const std::string& eventId) {
    bingojni::StaticMethod method;
    if (!lookUp(method, "umenOnEvent", "(Ljava/lang/String;)V")) {
        return;
    }
    jstring id = bingojni::newJavaString(method.env, eventId);
    if (id == nullptr) {
        engine::log("jni: cannot make the event id string");
        return;
    }
    method.env->CallStaticVoidMethod(method.classRef, method.method, id);
    // DeleteLocalRef is among the few JNI calls permitted with an exception pending, so it can
    // precede the check in finishVoidCall.
    method.env->DeleteLocalRef(id);
    finishVoidCall(method, "umenOnEvent");
}

void JniPlatformHost::initTapjoy() {
    callVoid("initTapjoy");
}

void JniPlatformHost::feedback() {
    callVoid("feedback");
}

void JniPlatformHost::clickPokerAds() {
    callVoid("clickPokerAds");
}

void JniPlatformHost::clickSlotsAds() {
    callVoid("clickSlotsAds");
}

void JniPlatformHost::showTapjoy() {
    callVoid("showTapjoy");
}

std::string JniPlatformHost::getImei() {
    bingojni::StaticMethod method;
    if (!lookUp(method, "getImei", "()Ljava/lang/String;")) {
        return {};
    }
    auto text = static_cast<jstring>(method.env->CallStaticObjectMethod(method.classRef, method.method));
    // After a throw the returned reference means nothing, so it is dropped; utf8Bytes then turns
    // null into an empty string.
    if (bingojni::clearPendingException(method.env, "getImei")) {
        text = nullptr;
    }
    std::string bytes = bingojni::utf8Bytes(method.env, text);
    if (text != nullptr) {
        method.env->DeleteLocalRef(text);
    }
    return bytes;
}
