package com.vantorek.bingo;

import static com.vantorek.bingo.JvmChecks.check;

import java.util.Map;
import java.util.concurrent.atomic.AtomicReference;

/**
 * Host calls that come before the game has started, in the orders an outside Java host makes them, over
 * a data folder that already holds a player's progress. Nothing may run against the save before it is
 * open (the device id is asked for when the save store is made, so getImei tells), a frame before the
 * native initialisation draws nothing, and every purchase reported early is booked exactly once after
 * the start: never the new player's profile written over the real one. One game per process, so each
 * step is a run of its own over the same folder:
 *
 * --step seed         a normal start; free credits take the player to 913 credits
 * --step early        a() before the data folder, a() and c() after it, a frame, all before nativeInit
 * --step renderer     the rendering thread draws a frame, reports a purchase and asks c() before nativeInit
 * --step exit-early   a() after the data folder, then the process ends before any nativeInit
 * --step late-folder  nativeInit and frames before the data folder is given; expects --credits N
 *
 * Arguments: --config-server PATH --data FOLDER --step NAME [--credits N]
 */
public final class EarlyCallsTest {
    /** The credits of a summary text; -1 for null or another text. */
    private static long credits(String summary) {
        long[] values = JvmChecks.summary(summary);
        return values == null ? -1 : values[2];
    }

    /** Waits for a summary with `expected` credits (a hang guard of 30 s, scaled); the last one read. */
    private static String waitForCredits(long expected) throws InterruptedException {
        long deadline = JvmChecks.deadline(30_000);
        String summary = C.c();
        while (credits(summary) != expected && System.nanoTime() < deadline) {
            Thread.sleep(10);
            summary = C.c();
        }
        return summary;
    }

    /** A rendering thread that first runs `beforeInit`, then nativeInit, then frames. */
    static final class Renderer extends Thread {
        final Runnable beforeInit;
        volatile boolean running = true;
        volatile int frames = 0;

        Renderer(Runnable beforeInit) {
            super("GLThread");
            this.beforeInit = beforeInit;
        }

        @Override
        public void run() {
            beforeInit.run();
            BingoRenderer.nativeInit(1280, 720);
            while (running) {
                BingoRenderer.nativeRender();
                frames++;
                try {
                    Thread.sleep(2);
                } catch (InterruptedException e) {
                    return;
                }
            }
        }
    }

    /** A frame count that has grown by `more` (or its hang guard of 5 s, scaled, has run out). */
    private static void waitFrames(Renderer renderer, int more) throws InterruptedException {
        int until = renderer.frames + more;
        long deadline = JvmChecks.deadline(5_000);
        while (renderer.frames < until && System.nanoTime() < deadline) {
            Thread.sleep(2);
        }
    }

    public static void main(String[] args) throws Exception {
        Map<String, String> options = JvmChecks.options(args, "--config-server", "--data", "--step", "--credits");
        String serverPath = options.get("--config-server");
        String dataFolder = options.get("--data");
        String step = options.get("--step");
        long expectedCredits = Long.parseLong(options.getOrDefault("--credits", "-1"));
        System.loadLibrary("bingo_jni");
        ConfigServerProcess server = new ConfigServerProcess(serverPath);
        Renderer renderer = null;
        try {
            BingoRenderer.nativeSetConfigServer(server.host);
            renderer = run(step, dataFolder, expectedCredits);
        } finally {
            if (renderer != null) {
                renderer.running = false;
                renderer.join(JvmChecks.guardMillis(30_000));
            }
            server.stop();
        }
        JvmChecks.end("early calls test passed (" + step + ")");
    }

    private static Renderer run(String step, String dataFolder, long expectedCredits) throws Exception {
        switch (step) {
            case "seed": {
                BingoRenderer.nativeSetDataFolder(dataFolder);
                Renderer renderer = new Renderer(() -> {});
                renderer.start();
                check(credits(waitForCredits(20)) == 20, "a new player starts with 20 credits");
                C.b(893);
                check(credits(waitForCredits(913)) == 913, "free credits booked: 913");
                return renderer;
            }
            case "early": {
                C.a(1);  // before the data folder: held, then written when the folder comes
                BingoRenderer.nativeSetDataFolder(dataFolder);
                C.a(2);  // durable before it returns
                AtomicReference<String> early = new AtomicReference<>();
                Thread asker = new Thread(() -> early.set(C.c()), "early-c");
                asker.start();
                BingoRenderer.nativeRender();  // a frame before any nativeInit
                check(U.count("getImei") == 0, "nothing built against the save before the start");
                Renderer renderer = new Renderer(() -> {});
                renderer.start();
                asker.join();
                long earlyCredits = credits(early.get());
                check(early.get() == null || earlyCredits == 993,
                        "an early summary waits for the started game: " + early.get());
                check(credits(waitForCredits(993)) == 993, "the two early purchases booked once: 913 + 30 + 50");
                waitFrames(renderer, 20);
                check(credits(C.c()) == 993, "and only once");
                check(U.count("getImei") == 1, "one save store");
                return renderer;
            }
            case "renderer": {
                BingoRenderer.nativeSetDataFolder(dataFolder);
                AtomicReference<String> early = new AtomicReference<>("unset");
                Renderer renderer = new Renderer(() -> {
                    BingoRenderer.nativeRender();
                    C.a(3);
                    early.set(C.c());  // no frame can answer on this very thread before its init
                });
                renderer.start();
                check(credits(waitForCredits(1103)) == 1103, "the renderer's early purchase booked once: 993 + 110");
                check(early.get() == null, "c() on the rendering thread before its init is null: " + early.get());
                waitFrames(renderer, 20);
                check(credits(C.c()) == 1103, "and only once");
                return renderer;
            }
            case "exit-early": {
                BingoRenderer.nativeSetDataFolder(dataFolder);
                Thread store = new Thread(() -> C.a(1), "store-callback");
                store.start();
                store.join();
                check(U.count("getImei") == 0, "no game started");
                return null;  // the process ends at once: the purchase is only on disk
            }
            case "late-folder": {
                Renderer renderer = new Renderer(() -> {});
                renderer.start();
                waitFrames(renderer, 30);
                check(U.count("getImei") == 0, "frames without a data folder start nothing");
                check(!BingoRenderer.nativeIsFinished(), "the game waits for its folder");
                BingoRenderer.nativeSetDataFolder(dataFolder);
                check(credits(waitForCredits(expectedCredits)) == expectedCredits,
                        "the start after the folder came books the purchase of the run that ended early: "
                                + expectedCredits);
                waitFrames(renderer, 20);
                check(credits(C.c()) == expectedCredits, "and only once");
                return renderer;
            }
            default:
                throw new IllegalArgumentException("--step " + step);
        }
    }
}
