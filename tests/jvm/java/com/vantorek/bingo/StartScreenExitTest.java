package com.vantorek.bingo;

import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.util.concurrent.TimeUnit;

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
        Process server = new ProcessBuilder(serverPath, "--port", "0", "--delay", "600", "--exit-with-parent", "1")
                .redirectError(ProcessBuilder.Redirect.INHERIT).start();
        BridgeTest.RenderThread render = new BridgeTest.RenderThread();
        try {
            BufferedReader out = new BufferedReader(new InputStreamReader(server.getInputStream(),
                    StandardCharsets.UTF_8));
            String line = out.readLine();
            if (line == null || !line.startsWith("serving ")) {
                throw new IllegalStateException("configuration server did not start: " + line);
            }
            BingoRenderer.nativeSetDataFolder(dataFolder);
            BingoRenderer.nativeSetConfigServer(line.substring("serving ".length(), line.indexOf("/bingo/")));
            render.start();
            render.started.await();
            run(render, mode);
        } finally {
            render.running = false;
            render.join(30_000);
            server.destroy();
            server.waitFor(10, TimeUnit.SECONDS);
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
