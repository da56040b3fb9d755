#pragma once

// A tiny test runner with no dependency, so that the platform tests build the same natively and in
// the Windows cross-build. Each case runs in a fresh temporary folder that is also the working
// folder; the program ends with the line "N passed, N failed" and a non-zero exit on any failure.

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace minitest {

using Function = void (*)();

struct Registrar {
    Registrar(const char* name, Function function);
};

// Thrown by REQUIRE to end a case, and by SKIP.
struct Abort {};
struct Skipped {
    std::string why;
};

void fail(const char* file, int line, const std::string& what);

// Adds a line of context (a table row, a step) to every failure reported while it lives.
class Context {
public:
    explicit Context(std::string text);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

// A readable form of a value in a failure message (strings quoted, control and non-ASCII bytes escaped).
std::string show(const std::string& value);
std::string show(const char* value);
std::string show(bool value);
std::string show(const std::vector<std::string>& value);
template <typename T> std::string show(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// Polls `condition` every 20 ms until it holds or `limit` passes; true when it held.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// The folder of the running test executable (helper programs are built beside it).
std::string executableFolder();

int run(int argc, char** argv);

} // namespace minitest

#define MINITEST_JOIN2(a, b) a##b
#define MINITEST_JOIN(a, b) MINITEST_JOIN2(a, b)

#define TEST_CASE(name)                                                                                      \
    static void name();                                                                                      \
    static const minitest::Registrar MINITEST_JOIN(registrar_, name)(#name, &name);                          \
    static void name()

#define CHECK(condition)                                                                                     \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            minitest::fail(__FILE__, __LINE__, "CHECK(" #condition ")");                                     \
    } while (false)

#define REQUIRE(condition)                                                                                   \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            minitest::fail(__FILE__, __LINE__, "REQUIRE(" #condition ")");                                   \
            throw minitest::Abort{};                                                                         \
        }                                                                                                    \
    } while (false)

#define CHECK_EQ(actual, expected)                                                                           \
    do {                                                                                                     \
        const auto& minitest_a = (actual);                                                                   \
        const auto& minitest_e = (expected);                                                                 \
        if (!(minitest_a == minitest_e))                                                                     \
            minitest::fail(__FILE__, __LINE__,                                                               \
                           "CHECK_EQ(" #actual ", " #expected "): got " + minitest::show(minitest_a) +       \
                               ", expected " + minitest::show(minitest_e));                                  \
    } while (false)

#define SKIP(why)                                                                                            \
    throw minitest::Skipped {                                                                                \
        why                                                                                                  \
    }
