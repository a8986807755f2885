package com.vantorek.bingo;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;

/**
 * The configuration server the JVM tests run the game against, as a child process on a free loopback
 * port that ends with its parent. {@link #host} is the address it announced ("http://127.0.0.1:PORT").
 */
final class ConfigServerProcess {
    final String host;
    private final Process process;

    ConfigServerProcess(String program, String... options) throws IOException, InterruptedException {
        List<String> command = new ArrayList<>(List.of(program, "--port", "0"));
        command.addAll(Arrays.asList(options));
        command.addAll(List.of("--exit-with-parent", "1"));
        process = new ProcessBuilder(command).redirectError(ProcessBuilder.Redirect.INHERIT).start();
        BufferedReader out = new BufferedReader(new InputStreamReader(process.getInputStream(),
                StandardCharsets.UTF_8));
        String line = out.readLine();
        if (line == null || !line.startsWith("serving ")) {
            stop();
            throw new IllegalStateException("configuration server did not start: " + line);
        }
        host = line.substring("serving ".length(), line.indexOf("/bingo/"));
    }

    void stop() throws InterruptedException {
        process.destroy();
        process.waitFor(10, TimeUnit.SECONDS);
    }
}
