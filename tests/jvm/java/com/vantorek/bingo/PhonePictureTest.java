package com.vantorek.bingo;

import static com.vantorek.bingo.JvmChecks.check;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import javax.imageio.ImageIO;

/**
 * The phone's picture of a screen with system-font text against the desktop program's picture of
 * the same screen. The desktop program (bingo --headless) takes its screenshot at a virtual time; the
 * library, on an ES 2.0 context of libbingo_jni_gl, runs the same number of frames on a virtual clock
 * with the same seed, the same pack and the same configuration server, waiting before each frame for
 * the replies and decoded textures on their way as the program does. Both pictures are written to
 * the pictures folder and compared by their normalised RMSE (ImageMagick's: the root of the mean
 * squared difference over the colour channels, in 0..1), which must be at most MAX_RMSE over the
 * whole frame and over the place of each label the screen names: labels drawn as boxes, or not at
 * all, are beyond it. (The phone samples pictures smoothly and the desktop by nearest texel, so text
 * at half-pixel positions is softer on the phone: close, not equal.)
 *
 * Screens: "dialog", the connection-error dialog (the server answers 503); "lobby", the stage
 * selection with its title bar (balances, level) under a new player's welcome tip.
 *
 * Arguments: --config-server PATH --data FOLDER --bingo PROGRAM --pack FOLDER|ZIP --screen NAME
 * --pictures FOLDER. Prints "no OpenGL ES context here" and ends with 0 when the machine has none.
 */
public final class PhonePictureTest {
    private static final double MAX_RMSE = 0.03;
    private static final int WIDTH = 960;
    private static final int HEIGHT = 640;
    private static final double FRAME = 1.0 / 60.0;
    private static final long SEED = 7;

    /** A rectangle of the frame in pixels, rows from the top. */
    record Region(String name, int x, int y, int width, int height) {}

    /** A screen: the server's options, when to take the picture, and where its text is. */
    record Screen(List<String> serverOptions, double at, List<Region> regions) {}

    private static Screen screen(String name) {
        Region whole = new Region("the whole frame", 0, 0, WIDTH, HEIGHT);
        switch (name) {
            case "dialog":
                // Its message is the large system-font text; boxes in its place are ~0.1 over the frame.
                return new Screen(List.of("--status", "503"), 3.0, List.of(whole));
            case "lobby":
                // The welcome tip dims the screen, and the title bar with it: over the whole bar a few
                // counters drawn as boxes may stay under the bound, but each counter's own place shows
                // them (0.06 to 0.07 as boxes, 0.01 to 0.02 as text).
                return new Screen(List.of(), 6.0,
                        List.of(whole, new Region("the title bar's credits", 75, 10, 60, 40),
                                new Region("the title bar's coins", 295, 10, 100, 40),
                                new Region("the title bar's powerups", 515, 10, 60, 40),
                                new Region("the title bar's level", 672, 12, 40, 40),
                                new Region("the title bar's experience", 790, 10, 30, 30)));
            default:
                throw new IllegalArgumentException("no screen " + name);
        }
    }

    /** Frames the desktop program has run when it takes its picture at `at` (one more than before). */
    static int desktopFrames(double at) {
        int before = 0;
        while (before * FRAME + FRAME / 2 < at) {
            before++;
        }
        return before + 1;
    }

    static double rmse(BufferedImage a, BufferedImage b, Region r) {
        double sum = 0;
        for (int y = r.y(); y < r.y() + r.height(); y++) {
            for (int x = r.x(); x < r.x() + r.width(); x++) {
                int p = a.getRGB(x, y), q = b.getRGB(x, y);
                for (int shift = 0; shift <= 16; shift += 8) {
                    double d = (((p >> shift) & 0xff) - ((q >> shift) & 0xff)) / 255.0;
                    sum += d * d;
                }
            }
        }
        return Math.sqrt(sum / (3.0 * r.width() * r.height()));
    }

    /** Share of the region's pixels whose brightest channel is above 16 (the screen is drawn). */
    static double lit(BufferedImage image, Region r) {
        long count = 0;
        for (int y = r.y(); y < r.y() + r.height(); y++) {
            for (int x = r.x(); x < r.x() + r.width(); x++) {
                int p = image.getRGB(x, y);
                count += Math.max((p >> 16) & 0xff, Math.max((p >> 8) & 0xff, p & 0xff)) > 16 ? 1 : 0;
            }
        }
        return count / (double) (r.width() * r.height());
    }

    private static boolean runDesktop(String bingo, String data, String server, String pack, double at,
            File picture) throws IOException, InterruptedException {
        List<String> command = new ArrayList<>(List.of(bingo, "--headless", "--data-dir", data, "--seed",
                Long.toString(SEED), "--size", WIDTH + "x" + HEIGHT, "--config-url", server, "--assets", pack,
                "--screenshot", picture.getPath(), "--at", Double.toString(at)));
        Process process = new ProcessBuilder(command).redirectErrorStream(true)
                .redirectOutput(ProcessBuilder.Redirect.INHERIT).start();
        if (!process.waitFor(120, TimeUnit.SECONDS)) {
            process.destroyForcibly();
            return false;
        }
        return process.exitValue() == 0 && picture.isFile();
    }

    public static void main(String[] args) throws Exception {
        Map<String, String> options = JvmChecks.options(args, "--config-server", "--data", "--bingo", "--pack",
                "--screen", "--pictures");
        String name = options.get("--screen");
        Screen screen = screen(name);
        String pack = options.get("--pack");
        String packKind = pack.endsWith(".zip") ? "archive" : "folder";
        File pictures = new File(options.get("--pictures"));
        pictures.mkdirs();
        File desktopPicture = new File(pictures, name + "-" + packKind + "-desktop.png");
        File phonePicture = new File(pictures, name + "-" + packKind + "-phone.png");
        desktopPicture.delete();
        phonePicture.delete();

        ConfigServerProcess server = new ConfigServerProcess(options.get("--config-server"),
                screen.serverOptions().toArray(new String[0]));
        try {
            check(runDesktop(options.get("--bingo"), options.get("--data") + "/desktop", server.host, pack,
                    screen.at(), desktopPicture), "the desktop program pictured the " + name);

            System.loadLibrary("bingo_jni_gl");
            GlTestSurface.nativeUseVirtualClock(SEED);
            BingoRenderer.nativeSetDataFolder(options.get("--data") + "/phone");
            BingoRenderer.nativeSetConfigServer(server.host);
            if (packKind.equals("archive")) {
                BingoRenderer.nativeSetResourceArchive(pack);
            } else {
                BingoRenderer.nativeSetResourceFolder(pack);
            }
            // This thread is the rendering thread: the context is current here.
            if (!GlTestSurface.nativeCreate(WIDTH, HEIGHT)) {
                System.out.println("no OpenGL ES context here: " + GlTestSurface.nativeLastError());
                HostMethodProbe.end(0);
                return;
            }
            BingoRenderer.nativeInit(WIDTH, HEIGHT);
            // The library's first frame starts its clock (no time passes in it), so it runs one frame
            // more than the program, whose every frame moves its clock on: the last frame of each is
            // drawn at the same virtual time.
            int frames = desktopFrames(screen.at()) + 1;
            for (int i = 0; i < frames; i++) {
                long giveUp = JvmChecks.deadline(60_000);
                while (GlTestSurface.nativeBackgroundWorkPending() && System.nanoTime() < giveUp) {
                    Thread.sleep(0, 100_000);
                }
                if (i > 0) {
                    GlTestSurface.nativeAdvanceClock(FRAME);
                }
                BingoRenderer.nativeRender();
            }
            boolean written = GlTestSurface.nativeWriteFrame(phonePicture.getPath());
            check(written, "the phone's frame is written" + (written ? "" : ": " + GlTestSurface.nativeLastError()));
            GlTestSurface.nativeDestroy();
        } finally {
            server.stop();
        }
        if (desktopPicture.isFile() && phonePicture.isFile()) {
            compare(name, packKind, screen, ImageIO.read(phonePicture), ImageIO.read(desktopPicture));
        }
        JvmChecks.end("JVM phone picture test passed: " + name + " from the pack's " + packKind);
    }

    private static void compare(String name, String packKind, Screen screen, BufferedImage phone,
            BufferedImage desktop) {
        check(phone.getWidth() == WIDTH && phone.getHeight() == HEIGHT && desktop.getWidth() == WIDTH
                && desktop.getHeight() == HEIGHT, "both pictures are " + WIDTH + " x " + HEIGHT);
        if (phone.getWidth() != desktop.getWidth() || phone.getHeight() != desktop.getHeight()) {
            return;
        }
        Region whole = screen.regions().get(0);
        check(lit(desktop, whole) > 0.5 && lit(phone, whole) > 0.5, "both pictures show the screen");
        for (Region region : screen.regions()) {
            double error = rmse(phone, desktop, region);
            check(error <= MAX_RMSE, String.format("%s from the pack's %s, %s: RMSE %.4f (at most %.2f)", name,
                    packKind, region.name(), error, MAX_RMSE));
        }
    }
}
