/*
 * Tests the configuration server's web folder, its gzip replies and its remote control over real
 * loopback connections. Requests are written by hand on a socket and the reply is split into
 * status, head and body, so the tests see the exact bytes in both directions. The folder tests
 * share a fixture that builds a small site with a secret file beside it and links leading in and
 * out. Compressed bodies are unpacked with zlib and compared with the file on disk.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ConfigServer.h"
#include "HttplibListener.h"
#include "WebFolder.h"
#include "WebReplies.h"

// bingo-config-server --web: the page's files, and nothing outside their folder.
namespace {

namespace fs = std::filesystem;

// The head is the status line and headers without the closing blank line. The status stays 0 when
// the connection fails or the reply is too short to hold one. The body is kept as received, so
// chunked framing would still be in it.
struct RawReply {
    int status = 0;
    std::string head;
    std::string body;
};

// The request line goes out exactly as written (a client library would normalise the path).
RawReply rawRequest(int port, const std::string& method, const std::string& target,
                    const std::string& extraHeaders = "") {
    RawReply reply;
    int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(sock);
        return reply;
    }
    // "Connection: close" makes the server end the connection after its reply, which is what ends
    // the read loop below. Each line in extraHeaders must bring its own "\r\n", since the blank
    // line that ends the head follows directly.
    const std::string request = method + " " + target +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + extraHeaders +
                                (method == "POST" ? "Content-Length: 0\r\n" : "") + "\r\n";
    (void)!::write(sock, request.data(), request.size());
    std::string all;
    char buffer[65536];
    ssize_t got = 0;
    // Reads until the peer closes or an error occurs; whatever arrived before that is kept, so a
    // reply broken off halfway can still be examined.
    while ((got = ::read(sock, buffer, sizeof buffer)) > 0)
        all.append(buffer, static_cast<size_t>(got));
    ::close(sock);
    const size_t split = all.find("\r\n\r\n");
    // Without a blank line, split is npos: the head then takes all the text and the body is empty.
    reply.head = all.substr(0, split);
    reply.body = split == std::string::npos ? "" : all.substr(split + 4);
    // In "HTTP/1.1 200 OK" the first 9 characters are the version and a space, so the three digits
    // of the code start at index 9.
    if (all.size() > 12)
        reply.status = std::atoi(all.substr(9, 3).c_str());
    return reply;
}

RawReply rawGet(int port, const std::string& target, const std::string& extraHeaders = "") {
    return rawRequest(port, "GET", target, extraHeaders);
}

void writeFile(const fs::path& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the contents are written out
    // before the next request is sent.
    std::ofstream(path, std::ios::binary) << text;
}

// The site lies one level below the temporary folder and the secret file sits right beside it, so
// a single step up from the root would reach it.
class WebFolderServer : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/bingo-web-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_base = pattern;
        m_root = m_base / "site";
        fs::create_directories(m_root / "sub");
        writeFile(m_root / "index.html", "<p>page</p>");
        writeFile(m_root / "bingo.js", "var x = 1;");
        writeFile(m_root / "bingo.wasm", std::string(20000, 'w'));
        writeFile(m_root / "sub" / "a.txt", "inside");
        writeFile(m_base / "secret.txt", "outside");
        fs::create_symlink(m_base / "secret.txt", m_root / "leak.txt");
        // This link exposes the whole parent folder, which makes /up/secret.txt an escape through
        // a directory rather than through a linked file.
        fs::create_symlink(m_base, m_root / "up");
        fs::create_symlink(m_root / "sub" / "a.txt", m_root / "alias.txt");
        ASSERT_TRUE(m_server.setWebFolder(m_root.string()));
        ASSERT_TRUE(m_server.start(0));
    }
    void TearDown() override {
        m_server.stop();
        std::error_code ec;
        // The error_code overload does not throw on a file system error. Links are removed without
        // being followed, so "up" does not lead the removal back to the parent.
        fs::remove_all(m_base, ec);
    }

    fs::path m_base;
    fs::path m_root;
    configserver::ConfigServer m_server{configserver::makeHttplibListener};
};

TEST_F(WebFolderServer, ServesTheFolderWithContentTypesAndIsolationHeaders) {
    struct Case {
        std::string target;
        std::string body;
        std::string type;
    };
    // Doubled slashes count as one, and %61 is the letter a, so both spellings must reach
    // sub/a.txt.
    const Case cases[] = {
        {"/", "<p>page</p>", "text/html"},
        {"/index.html", "<p>page</p>", "text/html"},
        {"/bingo.js", "var x = 1;", "text/javascript"},
        {"/sub/a.txt", "inside", "text/plain"},
        {"//sub//a.txt", "inside", "text/plain"},
        {"/sub/%61.txt", "inside", "text/plain"},
        {"/alias.txt", "inside", "text/plain"},  // a link that stays inside
    };
    for (const Case& c : cases) {
        const RawReply reply = rawGet(m_server.port(), c.target);
        EXPECT_EQ(reply.status, 200) << c.target;
        EXPECT_EQ(reply.body, c.body) << c.target;
        // Only the start of the value is compared, so a charset after the type is accepted.
        EXPECT_NE(reply.head.find("Content-Type: " + c.type), std::string::npos) << c.target << reply.head;
        // Browsers isolate a page only when it comes with both of these headers, and they require
        // that isolation for shared memory between threads.
        EXPECT_NE(reply.head.find("Cross-Origin-Embedder-Policy: require-corp"), std::string::npos)
            << c.target;
        EXPECT_NE(reply.head.find("Cross-Origin-Opener-Policy: same-origin"), std::string::npos) << c.target;
    }
    // The configuration is still the configuration.
    const RawReply config = rawGet(m_server.port(), "/bingo/android.conf");
    EXPECT_EQ(config.status, 200);
    EXPECT_NE(config.body.find("currentTime"), std::string::npos);
}

TEST_F(WebFolderServer, NothingOutsideTheFolderIsServed) {
    // The climbing paths appear plain, escaped in either letter case, half escaped, and with the
    // slash escaped as %2f. "/sub/./a.txt" names a file that is inside, yet it must be refused
    // too: dot segments are rejected, not resolved. %00 puts a zero byte in the middle of the
    // path.
    const std::string targets[] = {
        "/../secret.txt",
        "/sub/../../secret.txt",
        "/%2e%2e/secret.txt",
        "/%2E%2E/secret.txt",
        "/sub/%2e%2e/%2e%2e/secret.txt",
        "/.%2e/secret.txt",
        "/..%2fsecret.txt",
        "/%2e%2e%2fsecret.txt",
        "/sub/./a.txt",
        "/leak.txt",
        "/up/secret.txt",
        "/etc/passwd",
        "//etc/passwd",
        "/%2fetc%2fpasswd",
        "/missing.html",
        "/sub%00/a.txt",
        (m_base / "secret.txt").string(),
    };
    for (const std::string& target : targets) {
        const RawReply reply = rawGet(m_server.port(), target);
        EXPECT_TRUE(reply.status == 404 || reply.status == 400) << target << " gave " << reply.status;
        // "outside" is the whole content of secret.txt and occurs in none of the site's files, so
        // finding it would mean the secret was sent.
        EXPECT_EQ(reply.body.find("outside"), std::string::npos) << target;
    }
}

// The gzip stream's contents; "<not gzip>" when it does not unpack.
std::string gunzip(const std::string& packed) {
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib accept only the gzip wrapper, so a bare
    // zlib or deflate stream fails.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
        return "<not gzip>";
    std::string input = packed;
    std::string out;
    char buffer[65536];
    stream.next_in = reinterpret_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    int result = Z_OK;
    // Each pass hands zlib an empty buffer, so the output may be any size. A truncated stream ends
    // the loop as well: once there is no input left to work on, inflate returns an error instead
    // of Z_OK.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        // The bytes produced are the buffer size less what is still free: 20000 bytes of output
        // leave 45536 of 65536 free.
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    // Input left over after the end of the stream also counts as a failure, so extra bytes behind
    // the gzip data do not go unnoticed.
    return result == Z_STREAM_END && stream.avail_in == 0 ? out : "<not gzip>";
}

bool hasHeader(const RawReply& reply, const std::string& header) {
    // The match is case-sensitive and on part of the text, so a bare name such as
    // "Content-Encoding" matches whatever its value is.
    return reply.head.find(header) != std::string::npos;
}

TEST_F(WebFolderServer, CompressesTheProgramForClientsThatAcceptGzip) {
    const RawReply plain = rawGet(m_server.port(), "/bingo.wasm");
    EXPECT_EQ(plain.status, 200);
    EXPECT_EQ(plain.body.size(), 20000u);
    EXPECT_TRUE(hasHeader(plain, "Content-Type: application/wasm"));
    EXPECT_FALSE(hasHeader(plain, "Content-Encoding"));

    const RawReply packed = rawGet(m_server.port(), "/bingo.wasm", "Accept-Encoding: gzip\r\n");
    EXPECT_EQ(packed.status, 200);
    EXPECT_TRUE(hasHeader(packed, "Content-Encoding: gzip")) << packed.head;
    EXPECT_TRUE(hasHeader(packed, "Content-Type: application/wasm")) << packed.head;
    ASSERT_LT(packed.body.size(), 20000u);
    EXPECT_EQ(gunzip(packed.body), std::string(20000, 'w'));
}

// What a browser asks for (brotli too): every file as it is or gzipped once, whatever it accepts.
TEST_F(WebFolderServer, EachReplyIsThePlainFileOrItsGzipForWhatTheClientAccepts) {
    // The run of 5000 spaces makes this 5020-byte script shrink well, so gzip is worth sending.
    const std::string script = "var x = 1;" + std::string(5000, ' ') + "var y = 2;";
    writeFile(m_root / "bingo.js", script);
    struct Case {
        const char* target;
        std::string file;
        const char* acceptEncoding;
        bool gzipped;
    };
    // A weight of 0 rules gzip out, "*" includes it, and its name counts in any letter case. The
    // 11-byte page stays plain because a gzip header and trailer alone take 18 bytes.
    const Case cases[] = {
        {"/bingo.js", script, "gzip, deflate, br", true},
        {"/bingo.js", script, "br", false},
        {"/bingo.js", script, "gzip;q=0, br", false},
        {"/bingo.js", script, "identity", false},
        {"/bingo.js", script, "*", true},
        {"/bingo.wasm", std::string(20000, 'w'), "br, GZIP;q=0.5", true},
        {"/", "<p>page</p>", "gzip, deflate, br", false},  // gzip would make it larger
        {"/sub/a.txt", "inside", "br", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " accepting " + c.acceptEncoding);
        for (int again = 0; again < 2; ++again) {  // the second time from what the server kept
            const RawReply reply = rawGet(m_server.port(), c.target,
                                          std::string("Accept-Encoding: ") + c.acceptEncoding + "\r\n");
            EXPECT_EQ(reply.status, 200);
            EXPECT_EQ(hasHeader(reply, "Content-Encoding: gzip"), c.gzipped) << reply.head;
            EXPECT_FALSE(hasHeader(reply, "Content-Encoding: br")) << reply.head;
            // The length must be that of the bytes sent, not of the unpacked file; it also shows
            // that the body arrived whole.
            EXPECT_TRUE(hasHeader(reply, "Content-Length: " + std::to_string(reply.body.size())))
                << reply.head;
            EXPECT_EQ(c.gzipped ? gunzip(reply.body) : reply.body, c.file);
        }
    }
}

TEST_F(WebFolderServer, AFileChangedOnDiskIsCompressedAgain) {
    const std::string gzipOnly = "Accept-Encoding: gzip\r\n";
    writeFile(m_root / "bingo.js", std::string(3000, 'a'));
    // This request makes the server compress the first contents, so there is an older result it
    // could wrongly send again below.
    EXPECT_EQ(gunzip(rawGet(m_server.port(), "/bingo.js", gzipOnly).body), std::string(3000, 'a'));
    writeFile(m_root / "bingo.js", std::string(4000, 'b'));
    // Two quick writes can get the same time on a file system with coarse timestamps, so the time
    // is moved 5 seconds on to make the change visible.
    fs::last_write_time(m_root / "bingo.js",
                        fs::last_write_time(m_root / "bingo.js") + std::chrono::seconds(5));
    EXPECT_EQ(gunzip(rawGet(m_server.port(), "/bingo.js", gzipOnly).body), std::string(4000, 'b'));
}

// The build leaves NAME.gz beside the big files: sent as it is while it is not older than the file and
// lies inside the folder; otherwise the server compresses the file itself.
TEST_F(WebFolderServer, APrebuiltGzipIsSentOnlyWhenFreshAndInsideTheFolder) {
    const std::string data(30000, 'd');
    const std::string marked(20000, 'm');  // a stand-in the test can tell from the file's own gzip
    const auto gzipOf = [](const std::string& text) { return *configserver::gzipCompress(text); };
    // The time comes from a file already on disk, so the times set below are on the file system's
    // own clock.
    const auto now = fs::last_write_time(m_root / "index.html");
    struct Case {
        const char* file;
        bool fresh;
        bool linkedOutside;
        std::string expected;
    };
    // The linked case is marked fresh, so only its place outside the folder can be the reason to
    // pass it over.
    const Case cases[] = {
        {"fresh.data", true, false, marked},
        {"stale.data", false, false, data},
        {"linked-out.data", true, true, data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = m_root / c.file;
        // The ending is added to the full name, giving fresh.data.gz; it does not replace ".data".
        const fs::path gz = file.string() + ".gz";
        writeFile(file, data);
        if (c.linkedOutside) {
            writeFile(m_base / "elsewhere.gz", gzipOf(marked));
            fs::create_symlink(m_base / "elsewhere.gz", gz);
        } else {
            writeFile(gz, gzipOf(marked));
        }
        fs::last_write_time(file, now);
        // Setting a time through the link would change its target, so it is left alone. That
        // target was written after index.html, whose time the file now has, so it is not older
        // than the file.
        if (!c.linkedOutside)
            fs::last_write_time(gz, c.fresh ? now + std::chrono::seconds(1) : now - std::chrono::seconds(60));
        const RawReply reply =
            rawGet(m_server.port(), "/" + file.filename().string(), "Accept-Encoding: gzip\r\n");
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(hasHeader(reply, "Content-Encoding: gzip")) << reply.head;
        EXPECT_TRUE(hasHeader(reply, "Content-Type: application/octet-stream")) << reply.head;
        // All three replies are gzipped, so only the unpacked contents show which source was used:
        // 20000 times m from the prebuilt file, 30000 times d from the server's own compression.
        EXPECT_EQ(gunzip(reply.body), c.expected);
        // Without gzip, the file itself.
        EXPECT_EQ(rawGet(m_server.port(), "/" + file.filename().string()).body, data);
    }
}

TEST(AcceptEncoding, GzipIsAcceptedWhenNamedOrStarredWithoutAZeroWeight) {
    // Names must match as a whole, so "x-gzip2" does not count, and an empty header accepts
    // nothing. In "br;q=0, *;q=0" the star is present, but its zero weight makes it a refusal.
    const std::pair<const char*, bool> cases[] = {
        {"gzip", true},        {"gzip, deflate, br", true}, {"br, gzip", true},
        {" GZip ", true},      {"gzip;q=0.5", true},        {"*", true},
        {"*;q=0.1", true},     {"gzip; q=1", true},         {"", false},
        {"br", false},         {"deflate", false},          {"gzip;q=0", false},
        {"gzip;q=0.0", false}, {"x-gzip2", false},          {"br;q=0, *;q=0", false},
    };
    for (const auto& [header, accepted] : cases)
        EXPECT_EQ(configserver::acceptsGzip(header), accepted) << "'" << header << "'";
}

// --control: a test driving a page sets the configuration replies with POST /bingo-control/COMMAND.
TEST(ConfigServerControl, CommandsSetTheRepliesOnlyWhenEnabledAndOnlyByPost) {
    configserver::ConfigServer plain{configserver::makeHttplibListener};
    ASSERT_TRUE(plain.start(0));
    // Without enableRemoteControl the command must fail, and the 200 that follows shows that it
    // had no effect on the configuration either.
    EXPECT_NE(rawRequest(plain.port(), "POST", "/bingo-control/fail").status, 200);
    EXPECT_EQ(rawGet(plain.port(), "/bingo/android.conf").status, 200);
    plain.stop();

    configserver::ConfigServer server{configserver::makeHttplibListener};
    server.enableRemoteControl();
    ASSERT_TRUE(server.start(0));
    const int port = server.port();
    // The rows build on each other, so their order matters. After "hold-failing", "release" leaves
    // the server failing with 503 until "normal". The GET and the unknown command change nothing,
    // so the configuration still answers 200. "release" does not undo "refuse"; only "normal"
    // does.
    struct Case {
        const char* method;
        const char* command;
        int controlStatus;
        int configStatus;  // what the configuration answers afterwards; 0: a reply without a body; -1: not
                           // asked
    } cases[] = {
        {"POST", "hold-failing", 200, -1}, {"POST", "release", 200, 503}, {"POST", "normal", 200, 200},
        {"GET", "refuse", 404, 200},       {"POST", "no-such", 404, 200}, {"POST", "refuse", 200, 0},
        {"POST", "release", 200, 0},       {"POST", "normal", 200, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.command);
        EXPECT_EQ(rawRequest(port, c.method, std::string("/bingo-control/") + c.command).status,
                  c.controlStatus);
        // While replies are held, asking for the configuration here would block, because the
        // release is sent by this same thread in the next row.
        if (c.configStatus < 0)
            continue;
        const RawReply config = rawGet(port, "/bingo/android.conf");
        if (c.configStatus == 0) {
            EXPECT_TRUE(config.body.empty()) << config.head;  // broken off: no body, no end of chunks
        } else {
            EXPECT_EQ(config.status, c.configStatus);
        }
    }

    // Held: the request waits until released, then fails.
    ASSERT_EQ(rawRequest(port, "POST", "/bingo-control/hold-failing").status, 200);
    // Taken before the thread starts, so a higher count means that the server has received a
    // request since then.
    const int before = server.requestCount();
    RawReply held;
    std::atomic<bool> answered{false};
    std::thread waiting([&] {
        held = rawGet(port, "/bingo/android.conf");
        answered = true;
    });
    while (server.requestCount() == before)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Checked only once the request has arrived; earlier, an unanswered request would prove
    // nothing about the hold.
    EXPECT_FALSE(answered.load());
    // The release travels on a second connection while the first is still waiting, so the server
    // has to handle both at once.
    ASSERT_EQ(rawRequest(port, "POST", "/bingo-control/release").status, 200);
    // The thread writes the reply without a lock, so it may be read only after the join.
    waiting.join();
    EXPECT_EQ(held.status, 503);
    server.stop();
}

TEST(WebFolder, RefusesAMissingFolder) {
    configserver::ConfigServer server{configserver::makeHttplibListener};
    // The refusal comes from setWebFolder itself, before any start.
    EXPECT_FALSE(server.setWebFolder("/no/such/folder/anywhere"));
}

}  // namespace
