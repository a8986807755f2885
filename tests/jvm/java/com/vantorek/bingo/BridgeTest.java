package com.vantorek.bingo;

import static com.vantorek.bingo.JvmChecks.check;
import static com.vantorek.bingo.JvmChecks.summary;
import static com.vantorek.bingo.JvmChecks.waitFor;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentLinkedQueue;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicLong;

/**
 * Loads libbingo_jni into a real JVM and drives it the way the Android app does: a rendering thread
 * calls nativeInit and then nativeRender frame after frame (running queued input and lifecycle events
 * between frames, as GLSurfaceView.queueEvent does), while other threads report purchases (a), free
 * credits (b) and ask for the summary (c). Exit code 0 when every check holds.
 *
 * Arguments: --config-server PATH --data FOLDER [--resources FOLDER]
 */
public final class BridgeTest {
    private static final int THREADS = 16;
    private static final int CALLS_PER_THREAD = 1000;
    private static final int[] INDEXES = {1, 2, 3, 4, 5, 6, 11, 22, 33, 44, 55, 66, 1111, 1112, 7, 0, -1,
            Integer.MIN_VALUE, Integer.MAX_VALUE};
    private static final long[] CREDITS = {30, 50, 110, 250, 700, 2000, 0, 0, 0, 0, 0, 0, 1600, 420, 0, 0, 0, 0, 0};
    private static final long[] COINS = {0, 0, 0, 0, 0, 0, 3000, 6400, 16000, 40000, 160000, 400000, 0, 0, 0, 0, 0,
            0, 0};

    /** The rendering thread: frames as fast as it can, events between frames. */
    static final class RenderThread extends Thread {
        final ConcurrentLinkedQueue<Runnable> events = new ConcurrentLinkedQueue<>();
        final CountDownLatch started = new CountDownLatch(1);
        volatile boolean running = true;
        volatile boolean drawing = true;
        final AtomicInteger frames = new AtomicInteger();
        /** While set, the longest frame (nativeRender) in nanoseconds is kept in longestFrame. */
        volatile boolean timing = false;
        final AtomicLong longestFrame = new AtomicLong();
        final AtomicInteger timedFrames = new AtomicInteger();

        RenderThread() {
            super("GLThread");
        }

        @Override
        public void run() {
            BingoRenderer.nativeInit(1280, 720);
            started.countDown();
            while (running) {
                Runnable event;
                while ((event = events.poll()) != null) {
                    event.run();
                }
                if (drawing) {
                    long begin = System.nanoTime();
                    BingoRenderer.nativeRender();
                    if (timing) {
                        longestFrame.accumulateAndGet(System.nanoTime() - begin, Math::max);
                        timedFrames.incrementAndGet();
                    }
                    frames.incrementAndGet();
                } else {
                    try {
                        Thread.sleep(1);
                    } catch (InterruptedException e) {
                        return;
                    }
                }
            }
        }

        /** Runs `event` on the rendering thread and waits for it. */
        void runAndWait(Runnable event) throws InterruptedException {
            CountDownLatch done = new CountDownLatch(1);
            events.add(() -> {
                event.run();
                done.countDown();
            });
            if (!done.await(JvmChecks.guardMillis(30_000), TimeUnit.MILLISECONDS)) {
                throw new IllegalStateException("rendering thread stuck");
            }
        }
    }

    public static void main(String[] args) throws Exception {
        Map<String, String> options = JvmChecks.options(args, "--config-server", "--data", "--resources");
        String serverPath = options.get("--config-server");
        String dataFolder = options.get("--data");
        String resources = options.get("--resources");
        System.loadLibrary("bingo_jni");

        ConfigServerProcess server = new ConfigServerProcess(serverPath, "--tapjoy_probability", "100");
        RenderThread render = new RenderThread();
        try {
            String host = server.host;

            BingoRenderer.nativeSetDataFolder(dataFolder);
            // Given with a trailing slash, as a host's settings may hold it.
            BingoRenderer.nativeSetConfigServer(host + "/");
            if (resources != null) {
                BingoRenderer.nativeSetResourceFolder(resources);
            }
            render.start();
            render.started.await();
            run(render);
        } finally {
            render.running = false;
            render.join(JvmChecks.guardMillis(30_000));
            server.stop();
        }
        JvmChecks.end("JVM bridge test passed");
    }

    private static void run(RenderThread render) throws Exception {
        // Start-up: the save store asks for the device id once; the configuration (tapjoy_probability 100)
        // starts the offer wall on the rendering thread.
        check(waitFor(() -> U.count("initTapjoy") == 1, 30_000), "configuration arrived and started the offer wall");
        check(U.count("getImei") == 1, "device id asked for once");
        synchronized (U.calls) {
            boolean allOnRenderThread = !U.calls.isEmpty();
            for (String call : U.calls) {
                allOnRenderThread &= call.endsWith("@GLThread");
            }
            check(allOnRenderThread, "every host method called on the rendering thread: " + U.calls);
        }
        check(!BingoRenderer.nativeIsFinished(), "game running");

        // A first run: the starting wallet (0 XP, 800 coins, 20 credits, 21 powerups) at level 1.
        String first = C.c();
        check("xp=0,coin=800,credit=20,level=1,power=21".equals(first), "first-run summary text: " + first);
        long[] start = summary(first);
        check(start != null, "summary from the main thread matches the format");
        if (start == null) {
            return;
        }

        // From the main thread; any int is a safe argument (unknown indexes and negative grants book nothing).
        C.a(3);
        C.b(20);
        C.a(Integer.MIN_VALUE);
        C.a(Integer.MAX_VALUE);
        C.b(Integer.MIN_VALUE);
        C.b(-1);
        C.b(Integer.MAX_VALUE);
        long mainCredits = 130L + Integer.MAX_VALUE;
        long[] afterMain = summary(C.c());
        check(afterMain != null && afterMain[2] == start[2] + mainCredits && afterMain[1] == start[1],
                "main-thread purchases and free credits booked");

        // Sixteen threads at once while frames run, a thousand purchases each, with free credits and
        // summaries between them.
        long expectedCredits = mainCredits;
        long expectedCoins = 0;
        long expectedPowerups = 0;
        for (int t = 0; t < THREADS; t++) {
            for (int k = 0; k < CALLS_PER_THREAD; k++) {
                int i = (t + k) % INDEXES.length;
                expectedCredits += CREDITS[i];
                expectedCoins += COINS[i];
                if (k % 3 == 1) {
                    expectedCredits += Math.max(0, (k % 40) - 5);
                }
            }
            expectedPowerups += 15;
        }
        // A summary asked for from another thread waits a bounded time for the game thread (null
        // after it): on a loaded or slowed machine some of the storm's may run out, which is that
        // bound doing its job. What is answered must be well-formed, and answers must come.
        AtomicInteger badSummaries = new AtomicInteger();
        AtomicLong longestPurchase = new AtomicLong();
        AtomicLong purchaseNanos = new AtomicLong();
        AtomicInteger answeredSummaries = new AtomicInteger();
        AtomicInteger unansweredSummaries = new AtomicInteger();
        List<Thread> hosts = new ArrayList<>();
        CountDownLatch go = new CountDownLatch(1);
        for (int t = 0; t < THREADS; t++) {
            final int thread = t;
            Thread host = new Thread(() -> {
                try {
                    go.await();
                } catch (InterruptedException e) {
                    return;
                }
                C.a(111);
                for (int k = 0; k < CALLS_PER_THREAD; k++) {
                    long begin = System.nanoTime();
                    C.a(INDEXES[(thread + k) % INDEXES.length]);
                    long took = System.nanoTime() - begin;
                    longestPurchase.accumulateAndGet(took, Math::max);
                    purchaseNanos.addAndGet(took);
                    if (k % 3 == 1) {
                        C.b((k % 40) - 5);
                    } else if (k % 3 == 2) {
                        String text = C.c();
                        if (text == null) {
                            unansweredSummaries.incrementAndGet();
                        } else if (summary(text) == null) {
                            badSummaries.incrementAndGet();
                        } else {
                            answeredSummaries.incrementAndGet();
                        }
                    }
                }
            }, "host-" + t);
            hosts.add(host);
            host.start();
        }
        render.longestFrame.set(0);
        render.timedFrames.set(0);
        render.timing = true;
        go.countDown();
        for (Thread host : hosts) {
            host.join();
        }
        check(badSummaries.get() == 0, "every summary answered to the 16 threads is in the format");
        check(answeredSummaries.get() > 0, "the 16 threads' summaries are answered: " + answeredSummaries.get()
                + " answered, " + unansweredSummaries.get() + " past the bounded wait");
        // The bookings spread over frames, a bounded share each: the summary reaches the totals once the
        // last share is booked.
        final long wantCredits = start[2] + expectedCredits;
        long[][] last = new long[1][];
        waitFor(() -> {
            last[0] = summary(C.c());
            return last[0] != null && last[0][2] == wantCredits;
        }, 60_000);
        render.timing = false;
        long[] end = last[0];
        check(end != null, "final summary");
        if (end == null) {
            return;
        }
        System.out.printf("storm: %d purchases from %d threads over %d frames, longest frame %.1f ms (goal 50),"
                        + " longest C.a %.1f ms, mean C.a %.0f us%n",
                THREADS * CALLS_PER_THREAD, THREADS, render.timedFrames.get(), render.longestFrame.get() / 1e6,
                longestPurchase.get() / 1e6, purchaseNanos.get() / 1e3 / (THREADS * CALLS_PER_THREAD));
        check(end[2] == start[2] + expectedCredits, "credits exact: " + end[2] + " == " + (start[2] + expectedCredits));
        check(end[1] == start[1] + expectedCoins, "coins exact: " + end[1] + " == " + (start[1] + expectedCoins));
        check(end[4] == start[4] + expectedPowerups,
                "powerups exact: " + end[4] + " == " + (start[4] + expectedPowerups));
        check(end[0] == start[0], "xp unchanged");

        // In the background no frames run: a purchase is durable at once and booked on the return, a
        // summary request gives null instead of hanging the host's thread.
        render.runAndWait(BingoRenderer::nativeOnPause);
        render.drawing = false;
        check(!BingoRenderer.nativeIsFinished(), "backgrounding outside the start screen pauses, not closes");
        C.a(1);
        check(C.c() == null, "summary while paused is null after the bounded wait");
        render.drawing = true;
        render.runAndWait(BingoRenderer::nativeOnResume);
        long[] resumed = summary(C.c());
        check(resumed != null && resumed[2] == end[2] + 30, "purchase made in the background booked once on return");
        // A re-created surface keeps the game state.
        render.runAndWait(() -> BingoRenderer.nativeInit(720, 1280));
        long[] recreated = summary(C.c());
        check(recreated != null && recreated[2] == resumed[2], "surface re-creation keeps the player's data");
        check(U.count("getImei") == 1, "no second save store");

        // Input as the phone's view hands it over, on the rendering thread: touches in surface pixels and
        // the keys. The tap lands below the lobby's stage carousel, where nothing reacts (design point
        // 480, 20 of the letterboxed 720 x 1280 surface); in the lobby the back key ends the game.
        render.runAndWait(() -> {
            BingoRenderer.nativeTouchesBegin(0, 360, 865);
            BingoRenderer.nativeTouchesMove(0, 365, 866);
            BingoRenderer.nativeTouchesEnd(0, 365, 866);
            BingoRenderer.nativeTouchesBegin(1, -50, 99999);
            BingoRenderer.nativeTouchesCancel(1, Float.NaN, Float.POSITIVE_INFINITY);
        });
        check(waitFor(() -> render.frames.get() > 0, 1000) && !BingoRenderer.nativeIsFinished(),
                "touches in the lobby keep the game running");
        boolean[] keys = new boolean[2];
        render.runAndWait(() -> {
            keys[0] = BingoRenderer.nativeKeyDown(BingoRenderer.KEYCODE_BACK);
            keys[1] = BingoRenderer.nativeKeyDown(24);
        });
        check(keys[0] && !keys[1], "the back key is taken, other keys are left to the host");
        check(waitFor(BingoRenderer::nativeIsFinished, 5000), "the back key in the lobby ends the game");

        checkEveryHostMethod();
    }

    /** Every U method with its signature and argument, made by the game's JNI host in a real VM. */
    private static void checkEveryHostMethod() {
        System.loadLibrary("bingo_jni_probe");
        U.calls.clear();
        String key = HostMethodProbe.callEveryHostMethod();
        String self = "@" + Thread.currentThread().getName();
        List<String> expected = new ArrayList<>();
        for (String call : new String[] {"buyProduct:111", "showRateDlg:3", "setMultiTouchEnable:1",
                "setMultiTouchEnable:0", "umenOnEvent:BTN_SELECT_STAGE_12", "umenOnEvent:", "initTapjoy",
                "feedback", "clickPokerAds", "clickSlotsAds", "showTapjoy", "getImei"}) {
            expected.add(call + self);
        }
        synchronized (U.calls) {
            check(U.calls.equals(expected), "each U method called once with its argument: " + U.calls);
        }
        check(U.DEVICE_ID.equals(key), "getImei's answer read back as UTF-8 bytes: " + key);

        U.calls.clear();
        HostMethodProbe.logEventBytes("BINGO_\u00fc_COUNT".getBytes(StandardCharsets.UTF_8));
        HostMethodProbe.logEventBytes(new byte[] {(byte) 0xC3, 0x28, (byte) 0xFF, 0x41});
        HostMethodProbe.logEventBytes(new byte[0]);
        synchronized (U.calls) {
            check(U.calls.size() == 3 && U.calls.get(0).equals("umenOnEvent:BINGO_\u00fc_COUNT" + self)
                            && U.calls.get(1).startsWith("umenOnEvent:") && U.calls.get(1).endsWith("A" + self)
                            && U.calls.get(2).equals("umenOnEvent:" + self),
                    "event ids of any bytes arrive as strings: " + U.calls);
        }

        U.calls.clear();
        HostMethodProbe.feedbackFromNativeThread();
        synchronized (U.calls) {
            check(U.calls.size() == 1 && U.calls.get(0).startsWith("feedback@"),
                    "a native thread is attached for its call: " + U.calls);
        }
    }
}
