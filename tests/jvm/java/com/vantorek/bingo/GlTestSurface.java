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
}
