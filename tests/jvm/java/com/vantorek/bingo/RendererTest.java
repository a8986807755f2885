package com.vantorek.bingo;

import static com.vantorek.bingo.JvmChecks.check;

import java.util.Map;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;

/**
 * Draws the game through the renderer natives as a phone's GL surface view does: a rendering thread
 * with an OpenGL ES 2.0 context current (an offscreen EGL surface from libbingo_jni_gl), nativeInit,
 * frame after frame, touches between frames, and a surface re-created with a new context of another
 * size. After each step the frame read back from GL must match the desktop renderer's picture of the
 * same moment (the same draw list). The configuration server holds its reply, so the start screen
 * (its pictures, the turning spinner, the label) stays on show throughout.
 *
 * Tolerance: the phone samples pictures smoothly and the desktop by nearest texel, so a pixel matches
 * when a pixel at most one away in the desktop picture is within TOLERANCE on every channel, and at
 * most MAX_BEYOND of the pixels may miss: the edges of scaled pictures (at 1280 x 720 everything is
 * scaled by 1.125; about 1% of the pixels miss there). A picture missing after the surface came back
 * misses far more.
 *
 * Arguments: --config-server PATH --data FOLDER [--resources FOLDER]. Prints "no OpenGL ES context
 * here" and ends with 0 when the machine has none.
 */
public final class RendererTest {
    private static final int TOLERANCE = 40;
    private static final double MAX_BEYOND = 0.03;
    /** The rendering thread: its own context, frames while `drawing`, events between frames. */
    static final class GlThread extends Thread {
        final ConcurrentLinkedQueue<Runnable> events = new ConcurrentLinkedQueue<>();
        final CountDownLatch started = new CountDownLatch(1);
        volatile boolean running = true;
        volatile boolean haveContext = false;
        volatile int frames = 0;

        GlThread() {
            super("GLThread");
        }

        @Override
        public void run() {
            haveContext = GlTestSurface.nativeCreate(960, 640);
            if (haveContext) {
                BingoRenderer.nativeInit(960, 640);
            }
            started.countDown();
            while (running && haveContext) {
                Runnable event;
                while ((event = events.poll()) != null) {
                    event.run();
                }
                BingoRenderer.nativeRender();
                GlTestSurface.nativeSwap();
                frames++;
            }
        }

        void runAndWait(Runnable event) throws InterruptedException {
            CountDownLatch done = new CountDownLatch(1);
            events.add(() -> {
                event.run();
                done.countDown();
            });
            if (!done.await(JvmChecks.guardMillis(60_000), TimeUnit.MILLISECONDS)) {
                throw new IllegalStateException("rendering thread stuck");
            }
        }

        /** Lets `count` more frames run (or its hang guard of 30 s, scaled, run out). */
        void frames(int count) throws InterruptedException {
            int until = frames + count;
            JvmChecks.waitFor(() -> frames >= until || !running, 30_000);
        }
    }

    private static void compare(GlThread gl, String moment) throws InterruptedException {
        double[][] result = new double[1][];
        gl.runAndWait(() -> {
            BingoRenderer.nativeRender();
            result[0] = GlTestSurface.nativeCompareWithDesktop(TOLERANCE);
        });
        double[] r = result[0];
        check(r != null, moment + ": a frame to compare");
        if (r == null) {
            return;
        }
        // As much drawn as the desktop draws (without the asset pack mostly black placeholders' frames).
        check(r[3] > 0.01 && r[1] >= r[3] * 0.95, moment + ": the frame is drawn (" + Math.round(r[1] * 100)
                + "% not black, the desktop picture " + Math.round(r[3] * 100) + "%)");
        check(r[0] <= MAX_BEYOND, String.format("%s: matches the desktop picture (%.3f%% beyond %d, largest %d)",
                moment, r[0] * 100, TOLERANCE, (int) r[2]));
    }

    public static void main(String[] args) throws Exception {
        Map<String, String> options = JvmChecks.options(args, "--config-server", "--data", "--resources");
        String serverPath = options.get("--config-server");
        String dataFolder = options.get("--data");
        String resources = options.get("--resources");
        System.loadLibrary("bingo_jni_gl");
        ConfigServerProcess server = new ConfigServerProcess(serverPath, "--delay", "600");
        GlThread gl = new GlThread();
        try {
            BingoRenderer.nativeSetDataFolder(dataFolder);
            BingoRenderer.nativeSetConfigServer(server.host);
            if (resources != null) {
                BingoRenderer.nativeSetResourceFolder(resources);
            }
            gl.start();
            gl.started.await();
            if (!gl.haveContext) {
                System.out.println("no OpenGL ES context here: " + GlTestSurface.nativeLastError());
                gl.running = false;
                HostMethodProbe.end(0);
                return;
            }
            run(gl);
        } finally {
            gl.running = false;
            gl.join(JvmChecks.guardMillis(30_000));
            server.stop();
        }
        JvmChecks.end("JVM renderer test passed");
    }

    private static void run(GlThread gl) throws Exception {
        gl.frames(5);
        compare(gl, "first frames");
        check(JvmChecks.waitFor(() -> U.count("getImei") == 1, 30_000), "the game started on the rendering thread");
        gl.frames(60);
        compare(gl, "sixty frames on");

        // Touches in surface pixels: a drag, then a tap.
        gl.runAndWait(() -> {
            BingoRenderer.nativeTouchesBegin(0, 700, 330);
            BingoRenderer.nativeTouchesMove(0, 600, 330);
            BingoRenderer.nativeTouchesMove(0, 500, 332);
        });
        gl.frames(2);
        gl.runAndWait(() -> BingoRenderer.nativeTouchesEnd(0, 480, 332));
        gl.frames(30);
        compare(gl, "after a drag");

        // The surface goes (context and all) and a new one of another shape comes: everything is made
        // again in the new context and the very next frame matches.
        gl.runAndWait(() -> {
            GlTestSurface.nativeDestroy();
            if (!GlTestSurface.nativeCreate(1280, 720)) {
                throw new IllegalStateException("no second context: " + GlTestSurface.nativeLastError());
            }
            BingoRenderer.nativeInit(1280, 720);
        });
        compare(gl, "first frame on the re-created surface");
        gl.frames(30);
        compare(gl, "thirty frames later");
        check(U.count("getImei") == 1, "the re-created surface kept the game");
        check(!BingoRenderer.nativeIsFinished(), "game running");
    }
}
