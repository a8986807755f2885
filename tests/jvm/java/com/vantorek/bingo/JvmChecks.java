package com.vantorek.bingo;

import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.function.BooleanSupplier;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * What the JVM test programs share: their checks (each printed "ok: ..." or "FAILED: ..."), their
 * "--name value" arguments, waiting for a condition, hang guards scaled to the build, and the end of
 * the VM with the verdict.
 */
final class JvmChecks {
    private static final Pattern SUMMARY =
            Pattern.compile("xp=(\\d+),coin=(\\d+),credit=(\\d+),level=(\\d+),power=(\\d+)");
    private static int failures = 0;
    /**
     * How many times slower than the default build this run goes (BINGO_TEST_SLOWDOWN, which the
     * build's preset sets and the test's script passes on): every hang guard grows by it.
     */
    static final int SLOWDOWN = slowdown();

    private JvmChecks() {}

    static void check(boolean condition, String what) {
        if (!condition) {
            failures++;
        }
        System.out.println((condition ? "ok: " : "FAILED: ") + what);
    }

    /** Prints `passed`, or how many checks failed, and ends the VM with status 0 or 1. */
    static void end(String passed) {
        System.out.println(failures == 0 ? passed : failures + " check(s) failed");
        HostMethodProbe.end(failures == 0 ? 0 : 1);
    }

    /** The "--name value" pairs of `args` by name; a name not among `names` is refused. */
    static Map<String, String> options(String[] args, String... names) {
        Map<String, String> values = new HashMap<>();
        for (int i = 0; i + 1 < args.length; i += 2) {
            if (!List.of(names).contains(args[i])) {
                throw new IllegalArgumentException(args[i]);
            }
            values.put(args[i], args[i + 1]);
        }
        return values;
    }

    /** {xp, coins, credits, level, powerups} of a C.c() summary; null for null or another text. */
    static long[] summary(String text) {
        if (text == null) {
            return null;
        }
        Matcher m = SUMMARY.matcher(text);
        if (!m.matches()) {
            return null;
        }
        long[] values = new long[5];
        for (int i = 0; i < 5; i++) {
            values[i] = Long.parseUnsignedLong(m.group(i + 1));
        }
        return values;
    }

    private static int slowdown() {
        try {
            int value = Integer.parseInt(System.getenv().getOrDefault("BINGO_TEST_SLOWDOWN", "1").trim());
            return Math.max(1, value);
        } catch (NumberFormatException e) {
            return 1;
        }
    }

    /** A hang guard of `millis` in the default build, this build's length. */
    static long guardMillis(long millis) {
        return millis * SLOWDOWN;
    }

    /** The System.nanoTime() at which a hang guard of `millis` (scaled) that starts now runs out. */
    static long deadline(long millis) {
        return System.nanoTime() + guardMillis(millis) * 1_000_000L;
    }

    /**
     * Polls `condition` until it holds or its hang guard (`millis` in the default build, scaled) has
     * run out; its last answer.
     */
    static boolean waitFor(BooleanSupplier condition, long millis) throws InterruptedException {
        long end = deadline(millis);
        while (System.nanoTime() < end) {
            if (condition.getAsBoolean()) {
                return true;
            }
            Thread.sleep(5);
        }
        return condition.getAsBoolean();
    }
}
