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

    /**
     * "closed", "opening", "open" or "closing": the store panel pops in and out, and its buttons are
     * where a tap finds them once it is "open".
     */
    static native String nativeStoreState();

    /** The first-run tip up: "welcome", "collection", "bonus", "no-powerup", "cards"; null for none. */
    static native String nativeTip();

    /** "lobby", "cards", "round" or "other" (also while the screens change). */
    static native String nativeScreen();
}
