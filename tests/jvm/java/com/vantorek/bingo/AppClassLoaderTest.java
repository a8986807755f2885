package com.vantorek.bingo;

import static com.vantorek.bingo.JvmChecks.check;

import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;

/**
 * Host calls from a thread that native code started and attached itself, with the app's classes behind
 * a class loader of their own, as an Android app's are. Such a thread finds classes through the system
 * class loader, which here holds another copy of U (the test's class path) and on a phone none: a
 * library that looked U up on every call would call the wrong class, or none. The checks run in
 * {@link Inside}, loaded by the app loader, which also loads the library.
 *
 * Arguments: --config-server PATH --data FOLDER --classes FOLDER (the compiled test classes)
 */
public final class AppClassLoaderTest {
    private AppClassLoaderTest() {}

    public static void main(String[] args) throws Exception {
        Map<String, String> options = JvmChecks.options(args, "--config-server", "--data", "--classes");
        URL classes = Path.of(options.get("--classes")).toUri().toURL();
        // The platform loader as parent: the app loader cannot hand a class over to the system class path.
        URLClassLoader app = new URLClassLoader("app", new URL[] {classes}, ClassLoader.getPlatformClassLoader());
        Class<?> inside = Class.forName(Inside.class.getName(), true, app);
        Method run = inside.getDeclaredMethod("run");
        run.setAccessible(true);
        run.invoke(null);  // ends the VM with the verdict
    }

    /** Runs in the app's class loader. */
    static final class Inside {
        private Inside() {}

        static void run() throws Exception {
            check(U.class.getClassLoader() != ClassLoader.getSystemClassLoader(),
                    "the app's U comes from the app's own class loader");
            System.loadLibrary("bingo_jni_probe");
            U.calls.clear();
            String key = HostMethodProbe.hostCallsFromNativeThread();
            List<String> calls;
            synchronized (U.calls) {
                calls = List.copyOf(U.calls);
            }
            String self = "@" + Thread.currentThread().getName();
            check(calls.size() == 3 && calls.get(0).startsWith("feedback@")
                            && calls.get(1).startsWith("umenOnEvent:NATIVE_THREAD@")
                            && calls.get(2).startsWith("getImei@") && !calls.get(0).endsWith(self),
                    "the attached native thread's calls reach the app's U: " + calls);
            check(U.DEVICE_ID.equals(key), "its getImei answer read back through java/lang/String: " + key);

            Class<?> systemU = ClassLoader.getSystemClassLoader().loadClass(U.class.getName());
            Object systemCalls = systemU.getField("calls").get(null);
            check(systemU != U.class && ((List<?>) systemCalls).isEmpty(),
                    "the system class path's U got none of them: " + systemCalls);
            JvmChecks.end("JVM app class loader test passed");
        }
    }
}
