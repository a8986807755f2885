package com.vantorek.bingo;

/**
 * The ways out of the start screen, through the renderer's natives as the phone makes them: with the
 * configuration still on its way (the server holds its reply), the back key (--mode back) or going to
 * the background (--mode pause) ends the game, and nativeIsFinished tells the host so. One game per
 * process, so each mode is a run of its own. Exit code 0 when every check holds.
 *
 * Arguments: --config-server PATH --data FOLDER --mode back|pause
 */
public final class StartScreenExitTest {
    private static int failures = 0;

    private static void check(boolean condition, String what) {
        if (!condition) {
            failures++;
        }
        System.out.println((condition ? "ok: " : "FAILED: ") + what);
    }

    public static void main(String[] args) throws Exception {
        String serverPath = null;
        String dataFolder = null;
        String mode = null;
        for (int i = 0; i + 1 < args.length; i += 2) {
            switch (args[i]) {
                case "--config-server": serverPath = args[i + 1]; break;
                case "--data": dataFolder = args[i + 1]; break;
                case "--mode": mode = args[i + 1]; break;
                default: throw new IllegalArgumentException(args[i]);
            }
        }
        if (!"back".equals(mode) && !"pause".equals(mode)) {
            throw new IllegalArgumentException("--mode back|pause");
        }
        System.loadLibrary("bingo_jni");
        ConfigServerProcess server = new ConfigServerProcess(serverPath, "--delay", "600");
        BridgeTest.RenderThread render = new BridgeTest.RenderThread();
        try {
            BingoRenderer.nativeSetDataFolder(dataFolder);
            BingoRenderer.nativeSetConfigServer(server.host);
            render.start();
            render.started.await();
            run(render, mode);
        } finally {
            render.running = false;
            render.join(30_000);
            server.stop();
        }
        System.out.println(failures == 0 ? "start screen exit test passed" : failures + " check(s) failed");
        HostMethodProbe.end(failures == 0 ? 0 : 1);
    }

    private static void run(BridgeTest.RenderThread render, String mode) throws Exception {
        long until = System.nanoTime() + 500_000_000L;
        while (System.nanoTime() < until || render.frames.get() < 10) {
            Thread.sleep(10);
        }
        check(!BingoRenderer.nativeIsFinished(), "the start screen waits for its configuration");
        check(U.count("initTapjoy") == 0, "no configuration yet");

        if (mode.equals("back")) {
            boolean[] taken = new boolean[1];
            render.runAndWait(() -> taken[0] = BingoRenderer.nativeKeyDown(BingoRenderer.KEYCODE_BACK));
            check(taken[0], "the back key is taken");
        } else {
            render.runAndWait(BingoRenderer::nativeOnPause);
        }
        long deadline = System.nanoTime() + 5_000_000_000L;
        while (!BingoRenderer.nativeIsFinished() && System.nanoTime() < deadline) {
            Thread.sleep(5);
        }
        check(BingoRenderer.nativeIsFinished(), mode + " on the start screen ends the game");
        // Frames after the end do nothing, and a late purchase report does not crash.
        C.a(3);
        int frames = render.frames.get();
        until = System.nanoTime() + 200_000_000L;
        while (System.nanoTime() < until) {
            Thread.sleep(10);
        }
        check(render.frames.get() > frames && BingoRenderer.nativeIsFinished(), "the ended game stays ended");
    }
}
