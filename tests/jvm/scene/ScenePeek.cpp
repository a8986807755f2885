// Natives of com.vantorek.bingo.ScenePeek, in libbingo_jni_scene: the JNI library's own objects plus
// these, so a JVM test can read what the running game shows (the title bar's counters, whether the
// store is open, which screen is up) the way a player would see it. Rendering thread only.
#include <jni.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/Label.h"
#include "lobby/SelectCardSceneLayer.h"
#include "lobby/SelectLevelSceneLayer.h"
#include "round/GameMainLayer.h"
#include "store/StoreLayer.h"
#include "widgets/TitleLayer.h"

namespace {

template <class T>
T* findFirst(engine::Node* root) {
    if (!root)
        return nullptr;
    if (auto* found = dynamic_cast<T*>(root))
        return found;
    for (const auto& child : root->children()) {
        if (T* found = findFirst<T>(child.get()))
            return found;
    }
    return nullptr;
}

engine::Node* running() {
    return engine::Director::getInstance()->runningScene();
}

}  // namespace

extern "C" {

// The text of the running scene's title bar credit counter; null without a title bar.
JNIEXPORT jstring JNICALL Java_com_vantorek_bingo_ScenePeek_nativeTitleCredits(JNIEnv* env, jclass) {
    TitleLayer* title = findFirst<TitleLayer>(running());
    if (!title || !title->creditLabel())
        return nullptr;
    return env->NewStringUTF(title->creditLabel()->string().c_str());
}

// Whether the title bar's store panel is open.
JNIEXPORT jboolean JNICALL Java_com_vantorek_bingo_ScenePeek_nativeStoreOpen(JNIEnv*, jclass) {
    TitleLayer* title = findFirst<TitleLayer>(running());
    return title && title->storeLayer() && title->storeLayer()->isOpen() ? JNI_TRUE : JNI_FALSE;
}

// The screen up now: "lobby", "cards", "round", or "other".
JNIEXPORT jstring JNICALL Java_com_vantorek_bingo_ScenePeek_nativeScreen(JNIEnv* env, jclass) {
    engine::Node* scene = running();
    const char* screen = findFirst<SelectLevelSceneLayer>(scene)  ? "lobby"
                         : findFirst<SelectCardSceneLayer>(scene) ? "cards"
                         : findFirst<GameMainLayer>(scene)        ? "round"
                                                                  : "other";
    return env->NewStringUTF(screen);
}

}  // extern "C"
