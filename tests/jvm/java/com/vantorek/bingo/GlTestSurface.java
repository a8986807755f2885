package com.vantorek.bingo;

/**
 * Natives of the test library libbingo_jni_gl (the JNI library's objects plus an offscreen GL
 * surface): stands in for the phone's GL surface view on the rendering thread.
 */
final class GlTestSurface {
    private GlTestSurface() {}

    /** Makes an ES 2.0 context on an offscreen surface of this size current on the calling thread. */
    static native boolean nativeCreate(int width, int height);

    /** Why the last nativeCreate failed. */
    static native String nativeLastError();

    /** Ends a frame as the surface view does after onDrawFrame (swaps, so the frame is flushed). */
    static native void nativeSwap();

    /** Destroys the surface and its context without freeing anything in it first. */
    static native void nativeDestroy();

    /**
     * After a frame: {share of pixels differing from the desktop renderer's picture of the same draw
     * list by more than `tolerance`, share of pixels that are not black, largest difference, share of
     * the desktop picture's pixels that are not black}.
     */
    static native double[] nativeCompareWithDesktop(int tolerance);

    /**
     * From now on the game's clock moves only by {@link #nativeAdvanceClock}, from the desktop
     * program's headless start time, and its random choices follow `seed` (as the program's --seed).
     */
    static native void nativeUseVirtualClock(long seed);

    /** Moves the virtual clock on. */
    static native void nativeAdvanceClock(double seconds);

    /** Whether a reply or a decoded texture is still on its way to the game thread. */
    static native boolean nativeBackgroundWorkPending();

    /** Writes the last frame drawn as a PNG file; false when it cannot (see nativeLastError). */
    static native boolean nativeWriteFrame(String path);
}
