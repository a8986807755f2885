// Natives of com.vantorek.bingo.GlTestSurface, in libbingo_jni_gl: the JNI library's own objects plus
// these, so a JVM test can stand in for the phone's GL surface view. It makes an ES 2.0 context
// current on the calling (rendering) thread on an offscreen EGL pbuffer, destroys it as a phone does
// when the surface goes, and compares the frame the renderer natives drew with the desktop renderer's
// picture of the same draw list. For comparisons with the desktop program's own pictures it also runs
// the game on a virtual clock and a fixed seed, as the program's headless runs do, and writes frames.
#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <jni.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/backend/desktop/DesktopPlatform.h"
#include "engine/backend/gles2/offscreen/EglOffscreenContext.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/services/Clock.h"
#include "engine/services/HttpClient.h"
#include "engine/services/TextureCache.h"

namespace {

// Rendering thread only.
std::unique_ptr<engine::EglOffscreenContext> g_surface;
std::unique_ptr<engine::DesktopPlatform> g_desktop;
std::string g_lastError;
int g_pictures = 0;
// Installed for good by nativeUseVirtualClock (the game may read the clock until the process ends).
engine::ManualClock* g_virtualClock = nullptr;
engine::Rand48* g_fixedRandom = nullptr;

std::vector<uint8_t> readGlFrame(int width, int height) {
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> bottomUp(row * size_t(height)), rgba(row * size_t(height));
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomUp[size_t(height - 1 - y) * row], row, &rgba[size_t(y) * row]);
    return rgba;
}

void keepPictures(int width, int height, std::vector<uint8_t> gles2, std::vector<uint8_t> desktop) {
    const char* folder = std::getenv("BINGO_JVM_TEST_PICTURES");
    if (!folder)
        return;
    for (size_t i = 3; i < gles2.size(); i += 4)
        gles2[i] = desktop[i] = 255;
    const std::string base = std::string(folder) + "/frame" + std::to_string(++g_pictures);
    engine::writePng(base + "-gles2.png", width, height, gles2, nullptr);
    engine::writePng(base + "-desktop.png", width, height, desktop, nullptr);
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_vantorek_bingo_GlTestSurface_nativeCreate(JNIEnv*, jclass, jint width,
                                                                              jint height) {
    g_surface = engine::EglOffscreenContext::create(int(width), int(height), &g_lastError);
    return g_surface ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_vantorek_bingo_GlTestSurface_nativeLastError(JNIEnv* env, jclass) {
    return env->NewStringUTF(g_lastError.c_str());
}

// What a GL surface view does after each frame: the frame is handed on (a pbuffer keeps it).
JNIEXPORT void JNICALL Java_com_vantorek_bingo_GlTestSurface_nativeSwap(JNIEnv*, jclass) {
    if (g_surface)
        g_surface->swapBuffers();
}

// The surface goes away with its context, and nothing in it is freed first: as on a phone.
JNIEXPORT void JNICALL Java_com_vantorek_bingo_GlTestSurface_nativeDestroy(JNIEnv*, jclass) {
    g_surface.reset();
}

// After a frame: {share of pixels beyond `tolerance` (closest pixel at most one away), share of pixels
// that are not black, largest channel difference, the same share in the desktop picture}; null when
// there is nothing to compare.
JNIEXPORT jdoubleArray JNICALL
Java_com_vantorek_bingo_GlTestSurface_nativeCompareWithDesktop(JNIEnv* env, jclass, jint tolerance) {
    if (!g_surface)
        return nullptr;
    const int w = g_surface->width(), h = g_surface->height();
    engine::Director* director = engine::Director::getInstance();
    if (director->frameSize().width != float(w) || director->frameSize().height != float(h))
        return nullptr;
    const std::vector<uint8_t> gles2 = readGlFrame(w, h);
    if (!g_desktop || g_desktop->pixelWidth() != w || g_desktop->pixelHeight() != h) {
        std::string error;
        g_desktop = engine::DesktopPlatform::createOffscreen(w, h, &error);
        if (!g_desktop)
            return nullptr;
    }
    engine::SdlRenderer& desktop = g_desktop->renderer();
    desktop.beginFrame(director->viewport());
    desktop.submit(director->lastDrawList());
    desktop.endFrame();
    int dw = 0, dh = 0;
    std::vector<uint8_t> reference;
    if (!desktop.readPixels(dw, dh, reference) || dw != w || dh != h)
        return nullptr;
    keepPictures(w, h, gles2, reference);

    auto distance = [&](size_t i, size_t j) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(int(gles2[i * 4 + c]) - int(reference[j * 4 + c])));
        return worst;
    };
    size_t beyond = 0, lit = 0, litDesktop = 0;
    int largest = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            int best = distance(i, i);
            for (int dy = -1; dy <= 1 && best > tolerance; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (x + dx >= 0 && y + dy >= 0 && x + dx < w && y + dy < h)
                        best = std::min(best, distance(i, size_t(y + dy) * size_t(w) + size_t(x + dx)));
            largest = std::max(largest, best);
            beyond += best > tolerance ? 1 : 0;
            lit += (gles2[i * 4] | gles2[i * 4 + 1] | gles2[i * 4 + 2]) > 16 ? 1 : 0;
            litDesktop += (reference[i * 4] | reference[i * 4 + 1] | reference[i * 4 + 2]) > 16 ? 1 : 0;
        }
    }
    const double pixels = double(w) * double(h);
    const jdouble result[4] = {double(beyond) / pixels, double(lit) / pixels, double(largest),
                               double(litDesktop) / pixels};
    jdoubleArray array = env->NewDoubleArray(4);
    if (array)
        env->SetDoubleArrayRegion(array, 0, 4, result);
    return array;
}

// The game's time from now on moves only by nativeAdvanceClock, from the desktop program's headless
// start time; every random choice follows one sequence from `seed` (as the program's --seed).
JNIEXPORT void JNICALL Java_com_vantorek_bingo_GlTestSurface_nativeUseVirtualClock(JNIEnv*, jclass,
                                                                                   jlong seed) {
    if (!g_virtualClock)
        g_virtualClock = new engine::ManualClock();
    engine::setClock(g_virtualClock);
    delete g_fixedRandom;
    g_fixedRandom = new engine::Rand48(long(seed));
    engine::Rand48::shared().setOverride([] { return g_fixedRandom->next(); });
}

JNIEXPORT void JNICALL Java_com_vantorek_bingo_GlTestSurface_nativeAdvanceClock(JNIEnv*, jclass,
                                                                                jdouble seconds) {
    if (g_virtualClock)
        g_virtualClock->advance(double(seconds));
}

// Whether a reply or a decoded texture is still on its way to the game thread.
JNIEXPORT jboolean JNICALL Java_com_vantorek_bingo_GlTestSurface_nativeBackgroundWorkPending(JNIEnv*,
                                                                                             jclass) {
    return engine::HttpClient::shared().requestsInTransit() > 0 ||
                   engine::TextureCache::shared().pendingAsyncLoads() > 0
               ? JNI_TRUE
               : JNI_FALSE;
}

// Writes the frame the renderer natives last drew (opaque) as a PNG; false when it cannot.
JNIEXPORT jboolean JNICALL Java_com_vantorek_bingo_GlTestSurface_nativeWriteFrame(JNIEnv* env, jclass,
                                                                                  jstring path) {
    if (!g_surface || !path)
        return JNI_FALSE;
    const char* chars = env->GetStringUTFChars(path, nullptr);
    if (!chars)
        return JNI_FALSE;
    const std::string file(chars);
    env->ReleaseStringUTFChars(path, chars);
    std::vector<uint8_t> rgba = readGlFrame(g_surface->width(), g_surface->height());
    for (size_t i = 3; i < rgba.size(); i += 4)
        rgba[i] = 255;
    return engine::writePng(file, g_surface->width(), g_surface->height(), rgba, &g_lastError) ? JNI_TRUE
                                                                                               : JNI_FALSE;
}

}  // extern "C"
