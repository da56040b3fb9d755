// The shared helpers of the platform layer: base64, the Windows command-line rules, and the checks
// on what is handed to ping and to the browser. Under Wine the command-line table is also checked
// against the system's own parser.

#include "mini_test.h"
#include "platform.h"
#include "platform_util.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

#include "wide_text.h"
#endif

using platform::util::base64Decode;
using platform::util::base64Encode;
using platform::util::splitCommandLine;
using Args = std::vector<std::string>;

// One table serves both directions. Lengths 0 to 6 meet each padding case: "f" needs two padding
// signs, "fo" one and "foo" none. The last row passes its length of 4 because its leading zero
// byte would otherwise end the string at once, and its text holds both "/" and "+".
TEST_CASE(base64_encodes_and_decodes_the_standard_vectors) {
    const struct {
        std::string bytes;
        std::string text;
    } rows[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\x00\xFF\xFE\x80", 4), "AP/+gA=="},
    };
    for (const auto& row : rows) {
        minitest::Context context("bytes " + minitest::show(row.bytes));
        CHECK_EQ(base64Encode(row.bytes), row.text);
        const auto decoded = base64Decode(row.text);
        // Ends the case here, since the next line reads the value out of the optional.
        REQUIRE(decoded.has_value());
        CHECK_EQ(*decoded, row.bytes);
    }
}

// Besides wrong lengths, blanks and misplaced padding, two rows have leftover bits that are not
// zero. "Zg==" is the one spelling of "f": the "h" in "Zh==" is 33, binary 100001, and its last
// four bits belong to no byte. In "Zm9=" the "9" is 61, binary 111101, with two such bits.
TEST_CASE(base64_refuses_anything_but_canonical_text) {
    for (const char* text : {"Zg=", "Zg=a", "Z===", "Zh==", "Zm9=", "Zm9v\n", "Zm 9v", "=Zm9", "Zg==Zm9v",
                             "Zm9v!A==", "Zg", "Zm9vY"}) {
        minitest::Context context(std::string("text ") + minitest::show(text));
        CHECK(!base64Decode(text).has_value());
    }
}

namespace {
// One row of parameter text and the arguments it must give, held against both the project's
// splitter and the system's.
struct SplitRow {
    const char* what;
    std::string parameters;
    Args expected;
    bool sharedByEveryParser; // false where C runtimes of different ages disagree
};

// Built on the first call and kept until the program ends, so the reference stays valid.
// Backslashes count only when a quote follows: an even number gives half as many and the quote
// opens or closes, an odd number gives half, rounded down, and a literal quote. Thus three
// backslashes and a quote become one backslash and a quote.
const std::vector<SplitRow>& splitRows() {
    static const std::vector<SplitRow> rows = {
        {"nothing", "", {}, true},
        {"only blanks", "  \t ", {}, true},
        {"kill request", "/f /im openvpn.exe", {"/f", "/im", "openvpn.exe"}, true},
        {"tunnel start",
         R"(--log-append "C:/Program Files/Pellucor/openvpn.log" --config "C:/vpn root/config/client.ovpn")",
         {"--log-append", "C:/Program Files/Pellucor/openvpn.log", "--config",
          "C:/vpn root/config/client.ovpn"},
         true},
        {"runs of blanks and tabs", "  a \t b  ", {"a", "b"}, true},
        {"backslashes not before a quote are literal",
         R"(C:\dir\file a\\b)",
         {R"(C:\dir\file)", R"(a\\b)"},
         true},
        {"escaped quote", R"("say \"hi\"" x)", {R"(say "hi")", "x"}, true},
        {"two backslashes then a closing quote", R"("C:\dir\\" next)", {R"(C:\dir\)", "next"}, true},
        {"three backslashes then a quote", R"(a\\\"b)", {R"(a\"b)"}, true},
        {"empty quoted argument", R"("" after)", {"", "after"}, true},
        {"quotes inside a word join", R"(a"b c"d)", {"ab cd"}, true},
        {"unclosed quote runs to the end", R"("open ended)", {"open ended"}, true},
        {"text beyond ASCII",
         "\"Zo\xC3\xAB \xE7\xBD\x91\xE7\xBB\x9C\" \xC3\xA9",
         {"Zo\xC3\xAB \xE7\xBD\x91\xE7\xBB\x9C", "\xC3\xA9"},
         true},
        {"doubled quote inside quotes", R"("a""b" c)", {R"(a"b)", "c"}, false},
    };
    return rows;
}
} // namespace

// Runs on every system and skips no row, so it also settles the reading of the doubled quote,
// where "a""b" must give a"b.
TEST_CASE(parameter_text_splits_by_the_windows_rules) {
    for (const SplitRow& row : splitRows()) {
        minitest::Context context(row.what);
        CHECK_EQ(splitCommandLine(row.parameters), row.expected);
    }
}

#ifdef _WIN32
TEST_CASE(parameter_text_splits_as_the_system_splits_it) {
    for (const SplitRow& row : splitRows()) {
        if (!row.sharedByEveryParser)
            continue;
        minitest::Context context(row.what);
        int count = 0;
        // The system reads the first word as the program name, by simpler quoting rules, so a
        // placeholder goes in front and the loop starts at 1. It also keeps the line from being
        // empty for the row without parameters.
        LPWSTR* argv = CommandLineToArgvW(platform::toWide("program.exe " + row.parameters).c_str(), &count);
        REQUIRE(argv != nullptr);
        Args system;
        for (int i = 1; i < count; ++i)
            system.push_back(platform::toUtf8(argv[i]));
        // The array and its strings are one block, freed by one call after the arguments have been
        // copied out.
        LocalFree(argv);
        CHECK_EQ(system, row.expected);
    }
}
#endif

// Arguments that a command line must carry whole: blanks, quotes, backslashes before quotes and at
// the end, empty ones.
const std::vector<Args>& joinRows() {
    // The first row must come back as no arguments at all, while the empty string in the fourth
    // must survive as an argument of its own.
    static const std::vector<Args> rows = {
        {},
        {"plain"},
        {"C:\\Program Files\\Pellucor Viewer\\vnc\\vncviewer.exe"},
        {"UPLOAD", "two words", ""},
        {R"(say "hi")", R"(C:\dir\)", R"(a\\b)", R"(\")", "\t"},
        {"Zo\xC3\xAB \xE7\xBD\x91"},
    };
    return rows;
}

// A round trip shows only that joining and splitting agree with each other; the same mistake in
// both would pass.
TEST_CASE(arguments_joined_into_a_command_line_come_back_whole) {
    for (const Args& row : joinRows()) {
        minitest::Context context("arguments " + minitest::show(row));
        CHECK_EQ(splitCommandLine(platform::util::joinCommandLine(row)), row);
    }
    // Pins the exact text: a plain word stays bare, a blank brings quotes, and an empty argument
    // is written as two quotes.
    CHECK_EQ(platform::util::joinCommandLine({"a", "b c", ""}), std::string(R"(a "b c" "")"));
}

#ifdef _WIN32
// Here the joined line is judged by the system's parser, independently of splitCommandLine.
TEST_CASE(arguments_joined_into_a_command_line_are_what_the_system_reads) {
    for (const Args& row : joinRows()) {
        minitest::Context context("arguments " + minitest::show(row));
        int count = 0;
        const std::string line = "program.exe " + platform::util::joinCommandLine(row);
        LPWSTR* argv = CommandLineToArgvW(platform::toWide(line).c_str(), &count);
        REQUIRE(argv != nullptr);
        Args system;
        for (int i = 1; i < count; ++i)
            system.push_back(platform::toUtf8(argv[i]));
        LocalFree(argv);
        CHECK_EQ(system, row);
    }
}
#endif

TEST_CASE(only_plain_host_addresses_go_to_ping) {
    for (const char* address :
         {"10.8.0.1", "127.0.0.1", "::1", "fe80::1%eth0", "vpn.example.com", "host_1"}) {
        minitest::Context context(std::string("address ") + address);
        CHECK(platform::util::isPlainHostAddress(address));
    }
    // A leading dash would be read by ping as an option, and a blank would start a further
    // argument.
    for (const char* address :
         {"", "-f", "-c1000", "10.8.0.1 -t", "a;b", "a\"b", "a\\b", "a/b", "10.8.0.1\n"}) {
        // Quoted and escaped by show, so that the empty address and the line break can be seen in
        // a failure message.
        minitest::Context context(std::string("address ") + minitest::show(address));
        CHECK(!platform::util::isPlainHostAddress(address));
    }
}

// The scheme matches in either case, and bytes beyond ASCII are allowed in the host.
TEST_CASE(only_web_addresses_go_to_the_browser) {
    for (const char* url : {"http://portal.example", "https://portal.example/#/login",
                            "HTTPS://PORTAL.EXAMPLE", "https://\xE4\xB8\xAD.example/"}) {
        minitest::Context context(std::string("url ") + url);
        CHECK(platform::util::isWebUrl(url));
    }
    // A scheme with no host after it is refused, as are other schemes, bare paths and names, and
    // web addresses holding a blank, a tab or a quote.
    for (const char* url :
         {"", "http://", "https://", "file:///etc/passwd", R"(C:\Windows\notepad.exe)", "javascript:alert(1)",
          "ftp://portal.example", "https://a b", "https://a\"b", "https://a\tb", "portal.example"}) {
        minitest::Context context(std::string("url ") + minitest::show(url));
        CHECK(!platform::util::isWebUrl(url));
    }
}

// Both markers are recognised whichever system the test runs on. Without one of them the text
// counts as plain, even if it looks similar, as in the last check.
TEST_CASE(protected_text_is_told_from_plain_text) {
    CHECK(platform::isProtectedText(std::string(platform::kLinuxProtectedMarker) + "AAAA"));
    CHECK(platform::isProtectedText(std::string(platform::kWindowsProtectedMarker) + "AAAA"));
    CHECK(!platform::isProtectedText("hunter2"));
    CHECK(!platform::isProtectedText(""));
    CHECK(!platform::isProtectedText("ENC:V1:AAAA"));
}
