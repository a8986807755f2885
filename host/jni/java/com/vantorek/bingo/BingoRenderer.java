package com.vantorek.bingo;

/**
 * The rendering surface's side of the native library. Every method but nativeIsFinished is called on
 * the rendering thread, which is the game's thread; the set-up methods go before the first nativeInit.
 */
public final class BingoRenderer {
    private BingoRenderer() {}

    /** Android key codes the game handles in nativeKeyDown. */
    public static final int KEYCODE_BACK = 4;
    public static final int KEYCODE_MENU = 82;

    /** The folder the settings store (the player's progress) lives in. */
    public static native void nativeSetDataFolder(String path);

    /** The folder holding the app's pictures, fonts and sounds. */
    public static native void nativeSetResourceFolder(String path);

    /**
     * Instead of a folder: a zip archive laid out as an app's assets (the pack's files under "assets/"),
     * e.g. the app's own package, getApplicationInfo().sourceDir. The later of the two calls wins.
     */
    public static native void nativeSetResourceArchive(String path);

    /** The configuration server's host, e.g. "http://127.0.0.1:18080". */
    public static native void nativeSetConfigServer(String host);

    /** The surface was created (first start, or again after the background), in pixels. */
    public static native void nativeInit(int width, int height);

    /** One frame. */
    public static native void nativeRender();

    /** Touches in surface pixels, origin top-left. */
    public static native void nativeTouchesBegin(int id, float x, float y);

    public static native void nativeTouchesMove(int id, float x, float y);

    public static native void nativeTouchesEnd(int id, float x, float y);

    public static native void nativeTouchesCancel(int id, float x, float y);

    /** True when the game took the key. */
    public static native boolean nativeKeyDown(int keyCode);

    /** The app went to the background. */
    public static native void nativeOnPause();

    /** The app came back. */
    public static native void nativeOnResume();

    /** True once the game has ended: the activity should finish. Any thread. */
    public static native boolean nativeIsFinished();
}
