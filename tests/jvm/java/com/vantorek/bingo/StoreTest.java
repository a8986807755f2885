package com.vantorek.bingo;

import static com.vantorek.bingo.JvmChecks.check;
import static com.vantorek.bingo.JvmChecks.waitFor;

import java.util.Map;

/**
 * A purchase as the phone makes it: in the lobby the player taps the title bar's credits "+", the
 * store opens, a tap on a credit pack makes the game call U.buyProduct on the rendering thread, and the
 * host's store reports the charge later on a thread of its own with C.a. The grant is booked once per
 * report, and the title bar shows the new balance on the next frames. Also: a report with an unknown
 * index, two reports at once, a report while the store closes and one while a round runs. One game per
 * process, so the durability check is a second run over the same folder:
 *
 * --step buy      the purchases above; the process ends at once after its last report returns and
 *                 prints "final credits: N"
 * --step restart  a fresh start over the same folder: the summary holds N credits, booked once
 *
 * Arguments: --config-server PATH --data FOLDER --step NAME [--credits N]
 */
public final class StoreTest {
    private static final int CREDITS_9 = 3;  // the "credits 9" pack: 110 credits
    private static final long CREDITS_9_GRANT = 110;
    /** {xp, coins, credits, level, powerups} now; null for null or another text. */
    private static long[] summary() {
        return JvmChecks.summary(C.c());
    }

    private static long credits() {
        long[] s = summary();
        return s == null ? -1 : s[2];
    }

    /** Reads what the game shows, on the rendering thread between frames. */
    private static final class Peek {
        final BridgeTest.RenderThread render;

        Peek(BridgeTest.RenderThread render) {
            this.render = render;
        }

        String titleCredits() {
            String[] result = new String[1];
            run(() -> result[0] = ScenePeek.nativeTitleCredits());
            return result[0];
        }

        boolean storeOpen() {
            boolean[] result = new boolean[1];
            run(() -> result[0] = ScenePeek.nativeStoreOpen());
            return result[0];
        }

        String screen() {
            String[] result = new String[1];
            run(() -> result[0] = ScenePeek.nativeScreen());
            return result[0];
        }

        String storeState() {
            String[] result = new String[1];
            run(() -> result[0] = ScenePeek.nativeStoreState());
            return result[0];
        }

        /** The first-run tip up; null for none. */
        String tip() {
            String[] result = new String[1];
            run(() -> result[0] = ScenePeek.nativeTip());
            return result[0];
        }

        /** `tip` is up (null: no tip), now or within a few seconds. */
        boolean tipShows(String tip) throws InterruptedException {
            return waitFor(() -> java.util.Objects.equals(tip, tip()), 5000);
        }

        /** The title bar reads `credits`, now or within a few seconds. */
        boolean titleShows(long credits) throws InterruptedException {
            return waitFor(() -> String.valueOf(credits).equals(titleCredits()), 5000);
        }

        private void run(Runnable event) {
            try {
                render.runAndWait(event);
            } catch (InterruptedException e) {
                throw new IllegalStateException(e);
            }
        }
    }

    // The renderer's 1280 x 720 surface shows the 960 x 640 design area scaled by 1.125, 100 pixels in
    // from the left; design points have their origin bottom-left, surface pixels top-left.
    private static float surfaceX(float designX) {
        return 100f + designX * 1.125f;
    }

    private static float surfaceY(float designY) {
        return 720f - designY * 1.125f;
    }

    /** A tap at a design point: down on one event, up on the next, frames between them. */
    private static void tap(BridgeTest.RenderThread render, float x, float y) throws InterruptedException {
        render.runAndWait(() -> BingoRenderer.nativeTouchesBegin(0, surfaceX(x), surfaceY(y)));
        waitFrames(render, 2);
        render.runAndWait(() -> BingoRenderer.nativeTouchesEnd(0, surfaceX(x), surfaceY(y)));
    }

    private static void waitFrames(BridgeTest.RenderThread render, int more) throws InterruptedException {
        int until = render.frames.get() + more;
        waitFor(() -> render.frames.get() >= until, 5000);
    }

    /** C.a(index) on a thread of the host's store, as its purchase callback comes; waits for its return. */
    private static void reportPurchase(int index, String thread) throws InterruptedException {
        Thread store = new Thread(() -> C.a(index), thread);
        store.start();
        store.join();
    }

    public static void main(String[] args) throws Exception {
        Map<String, String> options = JvmChecks.options(args, "--config-server", "--data", "--step", "--credits");
        String serverPath = options.get("--config-server");
        String dataFolder = options.get("--data");
        String step = options.get("--step");
        long expectedCredits = Long.parseLong(options.getOrDefault("--credits", "-1"));
        if (!"buy".equals(step) && !"restart".equals(step)) {
            throw new IllegalArgumentException("--step buy|restart");
        }
        System.loadLibrary("bingo_jni_scene");
        ConfigServerProcess server = new ConfigServerProcess(serverPath);
        BridgeTest.RenderThread render = new BridgeTest.RenderThread();
        try {
            BingoRenderer.nativeSetDataFolder(dataFolder);
            BingoRenderer.nativeSetConfigServer(server.host);
            render.start();
            render.started.await();
            if (step.equals("buy")) {
                buy(render);
                // The last report: the process ends the moment it returns, as a phone's may be killed.
                long last = credits() + CREDITS_9_GRANT;
                reportPurchase(CREDITS_9, "store-callback-last");
                System.out.println("final credits: " + last);
                JvmChecks.end("store test passed (buy)");
            } else {
                check(waitFor(() -> new Peek(render).titleCredits() != null, 30_000), "the lobby again");
                check(credits() == expectedCredits, "the restarted game holds every grant once: " + credits()
                        + " == " + expectedCredits);
                waitFrames(render, 20);
                check(credits() == expectedCredits, "and only once");
                check(new Peek(render).titleShows(expectedCredits), "the title bar shows it");
            }
        } finally {
            render.running = false;
            render.join(JvmChecks.guardMillis(30_000));
            server.stop();
        }
        JvmChecks.end("store test passed (" + step + ")");
    }

    private static void buy(BridgeTest.RenderThread render) throws Exception {
        Peek peek = new Peek(render);
        check(waitFor(() -> "lobby".equals(peek.screen()) && peek.titleCredits() != null, 30_000),
                "the lobby with its title bar");
        // A new player's tips: the welcome tip's skip, then the collection and bonus tips' skips, each
        // once its tip is up.
        check(peek.tipShows("welcome"), "the welcome tip: " + peek.tip());
        tap(render, 607.5f, 46f);
        check(peek.tipShows("collection"), "its skip shows the collection tip: " + peek.tip());
        tap(render, 607.5f, 56f);
        check(peek.tipShows("bonus"), "then the bonus tip: " + peek.tip());
        tap(render, 607.5f, 56f);
        check(peek.tipShows(null), "and then no tip: " + peek.tip());

        long[] start = summary();
        check(start != null && start[2] == 20, "a new player's 20 credits");
        if (start == null) {
            return;
        }
        check(peek.titleShows(start[2]), "the title bar shows them: " + peek.titleCredits());

        // The credits "+" opens the store; the "credits 9" pack asks the host's store to charge.
        tap(render, 187f, 600f);
        check(waitFor(peek::storeOpen, 3000), "the credits + opens the store");
        check(waitFor(() -> "open".equals(peek.storeState()), 3000), "its panel in place: " + peek.storeState());
        U.calls.clear();
        tap(render, 704f, 250f);
        check(waitFor(() -> U.count("buyProduct:" + CREDITS_9) == 1, 3000),
                "the credits 9 pack asks the host to charge purchase index 3: " + U.calls);
        synchronized (U.calls) {
            check(U.calls.size() == 1 && U.calls.get(0).endsWith("@GLThread"),
                    "one host call, on the rendering thread: " + U.calls);
        }
        check(credits() == start[2], "nothing booked before the host reports the charge");

        // The host's store answers later, on a thread of its own.
        reportPurchase(CREDITS_9, "store-callback");
        long afterOne = start[2] + CREDITS_9_GRANT;
        check(credits() == afterOne, "the charge booked once: " + credits() + " == " + afterOne);
        check(peek.titleShows(afterOne), "the title bar shows the new balance: " + peek.titleCredits());
        waitFrames(render, 30);
        check(credits() == afterOne && String.valueOf(afterOne).equals(peek.titleCredits()),
                "and only once, frames later");
        check(peek.storeOpen(), "the store stays open");

        // An index the store does not sell books nothing.
        long[] beforeUnknown = summary();
        reportPurchase(7, "store-callback-unknown");
        waitFrames(render, 10);
        long[] afterUnknown = summary();
        check(afterUnknown != null && java.util.Arrays.equals(beforeUnknown, afterUnknown),
                "an unknown index books nothing");
        check(String.valueOf(afterOne).equals(peek.titleCredits()) && !BingoRenderer.nativeIsFinished(),
                "and the game runs on, the title bar unchanged");

        // Two reports (the host charged twice) are two grants, from two threads at once.
        Thread first = new Thread(() -> C.a(CREDITS_9), "store-callback-1");
        Thread second = new Thread(() -> C.a(CREDITS_9), "store-callback-2");
        first.start();
        second.start();
        first.join();
        second.join();
        long afterTwo = afterOne + 2 * CREDITS_9_GRANT;
        check(credits() == afterTwo, "two reports book two grants: " + credits() + " == " + afterTwo);
        check(peek.titleShows(afterTwo), "the title bar shows both: " + peek.titleCredits());

        // A report while the store closes: the close tap and the report land together.
        render.runAndWait(() -> BingoRenderer.nativeTouchesBegin(0, surfaceX(918f), surfaceY(604f)));
        Thread closing = new Thread(() -> C.a(CREDITS_9), "store-callback-closing");
        render.events.add(() -> BingoRenderer.nativeTouchesEnd(0, surfaceX(918f), surfaceY(604f)));
        closing.start();
        closing.join();
        long afterClosing = afterTwo + CREDITS_9_GRANT;
        check(waitFor(() -> !peek.storeOpen(), 3000), "the store closed");
        check(waitFor(() -> "closed".equals(peek.storeState()), 3000), "its panel gone: " + peek.storeState());
        check(credits() == afterClosing, "the report while it closed booked once: " + credits());
        check(peek.titleShows(afterClosing), "the title bar shows it: " + peek.titleCredits());
        check("lobby".equals(peek.screen()) && !BingoRenderer.nativeIsFinished(), "still in the lobby");

        // A report while a round runs: stage 1, the cards tip's skip, one card.
        tap(render, 480f, 300f);
        check(waitFor(() -> "cards".equals(peek.screen()), 10_000), "the card count selection");
        check(peek.tipShows("cards"), "with its tip: " + peek.tip());
        tap(render, 456.5f, 124f);
        check(peek.tipShows(null), "the tip's skip closes it: " + peek.tip());
        tap(render, 154f, 385f);
        boolean inRound = waitFor(() -> "round".equals(peek.screen()), 10_000);
        check(inRound, "a round of one card runs: " + peek.screen());
        if (!inRound) {
            return;
        }
        long[] roundStart = summary();
        reportPurchase(CREDITS_9, "store-callback-round");
        long[] inRoundAfter = summary();
        check(roundStart != null && inRoundAfter != null && inRoundAfter[2] == roundStart[2] + CREDITS_9_GRANT
                        && inRoundAfter[1] == roundStart[1] && inRoundAfter[4] == roundStart[4],
                "the report during the round books its 110 credits and nothing else");
        waitFrames(render, 30);
        check("round".equals(peek.screen()) && !BingoRenderer.nativeIsFinished(), "the round runs on");
        check(peek.titleCredits() == null, "(the round has no title bar)");
    }
}
