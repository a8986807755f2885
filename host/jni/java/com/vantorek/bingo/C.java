package com.vantorek.bingo;

/** The game's callbacks into the native library (libbingo_jni). Any thread may call them. */
public final class C {
    private C() {}

    /** A store purchase with this purchase index has been charged: the game books it once. */
    public static native void a(int index);

    /** The host grants this many free credits (offer wall). */
    public static native void b(int amount);

    /**
     * The player's summary, "xp=..,coin=..,credit=..,level=..,power=..". Null when the game thread did
     * not answer in time (e.g. while the app is in the background).
     */
    public static native String c();
}
