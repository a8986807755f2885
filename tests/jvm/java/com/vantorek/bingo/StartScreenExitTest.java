package com.vantorek.bingo;

import static com.vantorek.bingo.JvmChecks.check;

import java.util.Map;

/**
 * The ways out of the start screen, through the renderer's natives as the phone makes them: with the
 * configuration still on its way (the server holds its reply), the back key (--mode back) or going to
 * the background (--mode pause) ends the game, and nativeIsFinished tells the host so. One game per
 * process, so each mode is a run of its own. Exit code 0 when every check holds.
 *
 * Arguments: --config-server PATH --data FOLDER --mode back|pause
 */
public final class StartScreenExitTest {
    public static void main(String[] args) throws Exception {
        Map<String, String> options = JvmChecks.options(args, "--config-server", "--data", "--mode");
        String serverPath = options.get("--config-server");
        String dataFolder = options.get("--data");
        String mode = options.get("--mode");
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
            render.join(JvmChecks.guardMillis(30_000));
            server.stop();
        }
        JvmChecks.end("start screen exit test passed");
    }

    private static void run(BridgeTest.RenderThread render, String mode) throws Exception {
        // Thirty frames of the start screen with its configuration held: time enough to end wrongly.
        int thirty = render.frames.get() + 30;
        check(JvmChecks.waitFor(() -> render.frames.get() >= thirty, 30_000), "the start screen draws its frames");
        check(!BingoRenderer.nativeIsFinished(), "the start screen waits for its configuration");
        check(U.count("initTapjoy") == 0, "no configuration yet");

        if (mode.equals("back")) {
            boolean[] taken = new boolean[1];
            render.runAndWait(() -> taken[0] = BingoRenderer.nativeKeyDown(BingoRenderer.KEYCODE_BACK));
            check(taken[0], "the back key is taken");
        } else {
            render.runAndWait(BingoRenderer::nativeOnPause);
        }
        check(JvmChecks.waitFor(BingoRenderer::nativeIsFinished, 5000), mode + " on the start screen ends the game");
        // Frames after the end do nothing, and a late purchase report does not crash.
        C.a(3);
        int tenMore = render.frames.get() + 10;
        check(JvmChecks.waitFor(() -> render.frames.get() >= tenMore, 5000) && BingoRenderer.nativeIsFinished(),
                "the ended game stays ended");
    }
}
