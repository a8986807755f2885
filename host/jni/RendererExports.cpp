// The native methods of com.vantorek.bingo.BingoRenderer: the Java host's rendering surface drives the
// game through them on its rendering thread, which becomes the game thread. See README, "Java host
// interface".
#include <jni.h>

#include "JniAudio.h"
#include "JniSupport.h"
#include "app/AppHost.h"
#include "engine/backend/headless/RecordingRenderer.h"
#include "engine/core/Director.h"

namespace {

// No GPU renderer is built into this library yet: frames go to the headless renderer, so the Java test
// host drives exactly the code a phone's renderer would.
engine::RecordingRenderer& surfaceRenderer() {
    static engine::RecordingRenderer* renderer = new engine::RecordingRenderer();
    return *renderer;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeSetDataFolder(JNIEnv* env, jclass,
                                                                                 jstring path) {
    AppHost::setDataFolder(bingojni::utf8Bytes(env, path));
}

JNIEXPORT void JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeSetResourceFolder(JNIEnv* env, jclass,
                                                                                     jstring path) {
    AppHost::setResourceFolder(bingojni::utf8Bytes(env, path));
}

JNIEXPORT void JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeSetConfigServer(JNIEnv* env, jclass,
                                                                                   jstring host) {
    AppHost::setConfigServerHost(bingojni::utf8Bytes(env, host));
}

JNIEXPORT void JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeInit(JNIEnv*, jclass, jint width,
                                                                        jint height) {
    engine::Director* director = engine::Director::getInstance();
    if (director->renderer() == nullptr) {
        director->setRenderer(&surfaceRenderer());
    }
    bingojni::startAudio();
    AppHost::surfaceCreated(static_cast<int>(width), static_cast<int>(height));
}

JNIEXPORT void JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeRender(JNIEnv*, jclass) {
    AppHost::drawFrame();
}

JNIEXPORT void JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeTouchesBegin(JNIEnv*, jclass, jint id,
                                                                                jfloat x, jfloat y) {
    AppHost::touchesBegin(static_cast<int>(id), x, y);
}

JNIEXPORT void JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeTouchesMove(JNIEnv*, jclass, jint id,
                                                                               jfloat x, jfloat y) {
    AppHost::touchesMove(static_cast<int>(id), x, y);
}

JNIEXPORT void JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeTouchesEnd(JNIEnv*, jclass, jint id,
                                                                              jfloat x, jfloat y) {
    AppHost::touchesEnd(static_cast<int>(id), x, y);
}

JNIEXPORT void JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeTouchesCancel(JNIEnv*, jclass, jint id,
                                                                                 jfloat x, jfloat y) {
    AppHost::touchesCancel(static_cast<int>(id), x, y);
}

JNIEXPORT jboolean JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeKeyDown(JNIEnv*, jclass,
                                                                               jint keyCode) {
    return AppHost::keyDown(static_cast<int>(keyCode)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeOnPause(JNIEnv*, jclass) {
    AppHost::pause();
}

JNIEXPORT void JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeOnResume(JNIEnv*, jclass) {
    AppHost::resume();
}

JNIEXPORT jboolean JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeIsFinished(JNIEnv*, jclass) {
    return AppHost::isFinished() ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
