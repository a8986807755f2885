package com.vantorek.bingo;

/** Natives of the test library libbingo_jni_probe: the game's calls of every U method, on demand. */
final class HostMethodProbe {
    private HostMethodProbe() {}

    /** Each of the ten U methods once (umenOnEvent twice); returns the device id the game read. */
    static native String callEveryHostMethod();

    /** umenOnEvent with an id of these bytes. */
    static native void logEventBytes(byte[] id);

    /** feedback() from a native thread that is not attached to the VM yet. */
    static native void feedbackFromNativeThread();

    /**
     * From a native thread that attaches itself to the VM: feedback(), umenOnEvent("NATIVE_THREAD") and
     * getImei(), whose answer it returns.
     */
    static native String hostCallsFromNativeThread();

    /** Ends the process at once with this exit code, as a phone's process is killed. */
    static native void endProcess(int code);

    /** Flushes the test's output and ends the process (loading the probe library first). */
    static void end(int code) {
        System.out.flush();
        System.err.flush();
        System.loadLibrary("bingo_jni_probe");
        endProcess(code);
    }
}
