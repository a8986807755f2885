// The native methods of com.vantorek.bingo.BingoRenderer: the Java host's rendering surface drives the
// game through them on its rendering thread, which becomes the game thread. See README, "Java host
// interface".
#include <jni.h>

#include "JniAudio.h"
#include "JniLog.h"
#include "JniSupport.h"
#include "app/AppHost.h"
#include "engine/core/Director.h"
#include "engine/ui/TrueTypeFontRasterizer.h"
#ifdef BINGO_JNI_GLES2
#include "engine/backend/gles2/Gles2Renderer.h"
#else
#include "engine/backend/headless/RecordingRenderer.h"
#endif

namespace {

#ifdef BINGO_JNI_GLES2
// Frames are drawn with OpenGL ES 2.0 into the context the host made current on its rendering thread
// (a GL surface view's). Never destroyed: its GL objects die with the context.
engine::Gles2Renderer& surfaceRenderer() {
    static engine::Gles2Renderer* renderer = [] {
        auto* made = new engine::Gles2Renderer();
        // A phone's surface is seldom a whole multiple of the design size.
        made->setSmoothScaling(true);
        return made;
    }();
    return *renderer;
}

// A new surface usually comes with a new context (the old one gone with every GL object in it): the
// renderer then makes them again. A host that calls again for the same context (a size change) keeps
// them.
void surfaceRecreated() {
    surfaceRenderer().surfaceRecreated();
}
#else
// Built without OpenGL ES: frames go to the headless renderer.
engine::RecordingRenderer& surfaceRenderer() {
    static engine::RecordingRenderer* renderer = new engine::RecordingRenderer();
    return *renderer;
}

void surfaceRecreated() {}
#endif

// System-font labels are drawn from the pack's TrueType fonts, as on every other target. Installed by
// the first surface, before anything is laid out; never destroyed (labels may outlive any scope here).
void installFonts() {
    static engine::TrueTypeFontRasterizer* fonts = new engine::TrueTypeFontRasterizer();
    engine::FontRasterizer::install(fonts);
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeSetDataFolder(JNIEnv* env, jclass,
                                                                                 jstring path) {
    const std::string folder = bingojni::utf8Bytes(env, path);
    bingojni::SystemLog::shared().setFolder(folder);
    AppHost::setDataFolder(folder);
}

JNIEXPORT void JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeSetResourceFolder(JNIEnv* env, jclass,
                                                                                     jstring path) {
    AppHost::setResourceFolder(bingojni::utf8Bytes(env, path));
}

JNIEXPORT void JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeSetResourceArchive(JNIEnv* env, jclass,
                                                                                      jstring path) {
    AppHost::setResourceArchive(bingojni::utf8Bytes(env, path));
}

JNIEXPORT void JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeSetConfigServer(JNIEnv* env, jclass,
                                                                                   jstring host) {
    AppHost::setConfigServerHost(bingojni::utf8Bytes(env, host));
}

JNIEXPORT void JNICALL Java_com_vantorek_bingo_BingoRenderer_nativeInit(JNIEnv*, jclass, jint width,
                                                                        jint height) {
    engine::Director* director = engine::Director::getInstance();
    if (director->renderer() == nullptr) {
        installFonts();
        director->setRenderer(&surfaceRenderer());
    } else if (director->hasView()) {
        // A second surface: shaders, buffers and every live picture are made again in its context
        // before the game is told it is back in front.
        surfaceRecreated();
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
