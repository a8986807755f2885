package com.vantorek.bingo;

/**
 * Natives of the test library libbingo_jni_scene (the JNI library's objects plus these): what the
 * running game shows. Rendering thread only.
 */
final class ScenePeek {
    private ScenePeek() {}

    /** The title bar's credit counter as it reads now; null without a title bar. */
    static native String nativeTitleCredits();

    /** Whether the title bar's store panel is open. */
    static native boolean nativeStoreOpen();

    /** "lobby", "cards", "round" or "other". */
    static native String nativeScreen();
}
