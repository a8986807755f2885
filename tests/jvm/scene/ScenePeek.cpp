// Natives of com.vantorek.bingo.ScenePeek, in libbingo_jni_scene: the JNI library's own objects plus
// these, so a JVM test can read what the running game shows (the title bar's counters, whether the
// store is open or still moving, which screen and which tip are up) the way a player would see it, so
// that it taps once what it taps is there. Rendering thread only.
#include <jni.h>

#include <string>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/Label.h"
#include "lobby/LobbyTips.h"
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

// Where the title bar's store panel stands: "closed", "opening", "open" or "closing" (popping in or
// out, its buttons not yet or no longer where a tap finds them).
JNIEXPORT jstring JNICALL Java_com_vantorek_bingo_ScenePeek_nativeStoreState(JNIEnv* env, jclass) {
    TitleLayer* title = findFirst<TitleLayer>(running());
    StoreLayer* store = title ? title->storeLayer() : nullptr;
    const bool moving = store && store->numberOfRunningActions() > 0;
    const char* state = !store || (!store->isOpen() && !store->isVisible()) ? "closed"
                        : store->isOpen()                                   ? (moving ? "opening" : "open")
                                                                            : "closing";
    return env->NewStringUTF(state);
}

// The first-run tip up on the running screen: "welcome", "collection", "bonus", "no-powerup",
// "cards", or null for none.
JNIEXPORT jstring JNICALL Java_com_vantorek_bingo_ScenePeek_nativeTip(JNIEnv* env, jclass) {
    engine::Node* scene = running();
    const char* tip = nullptr;
    if (auto* lobby = findFirst<SelectLevelSceneLayer>(scene); lobby && lobby->tips()) {
        const LobbyTips& tips = *lobby->tips();
        tip = tips.welcomeTip()      ? "welcome"
              : tips.collectionTip() ? "collection"
              : tips.bonusTip()      ? "bonus"
              : tips.noPowerupTip()  ? "no-powerup"
                                     : nullptr;
    } else if (auto* cards = findFirst<SelectCardSceneLayer>(scene); cards && cards->tipDialog()) {
        tip = "cards";
    }
    return tip ? env->NewStringUTF(tip) : nullptr;
}

// The screen up now: "lobby", "cards", "round", or "other" (also while a transition between two runs:
// touches reach neither).
JNIEXPORT jstring JNICALL Java_com_vantorek_bingo_ScenePeek_nativeScreen(JNIEnv* env, jclass) {
    if (engine::Director::getInstance()->isTransitionRunning())
        return env->NewStringUTF("other");
    engine::Node* scene = running();
    const char* screen = findFirst<SelectLevelSceneLayer>(scene)  ? "lobby"
                         : findFirst<SelectCardSceneLayer>(scene) ? "cards"
                         : findFirst<GameMainLayer>(scene)        ? "round"
                                                                  : "other";
    return env->NewStringUTF(screen);
}

}  // extern "C"
