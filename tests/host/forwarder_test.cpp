// The forwarders to the system libraries, each in a fresh process: a call
// that fails for want of its library or its function says so with its own
// error, however often it is made and whatever error came before.
#include <functional>
#include <string>

#include "fresh_process.h"
#include "launcher_fixture.h"

namespace {

struct ForwarderCase
{
    friend void PrintTo(const ForwarderCase& c, std::ostream* out) { *out << c.name; }
    const char* name;
    std::function<void()> script;
    std::string answer; // what the two calls made, and the last error after the second
};

// Two calls into advapi32, with another error set between them: the
// second must fail with its own error, not with the one left over.
std::string SecondCallsError(const ForwarderCase& c)
{
    return InFreshProcess([&c] {
        ScriptLauncherMachine();
        c.script();
        HANDLE token = nullptr;
        bool first = OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
        if (first)
            CloseHandle(token);
        SetLastError(ERROR_ALREADY_EXISTS);
        unsigned char bytes[4];
        bool second = SystemFunction036(bytes, sizeof bytes);
        return std::string(first ? "first made, " : "first failed, ") + (second ? "second made" : "second failed") +
               ", error " + std::to_string(GetLastError());
    });
}

class ForwarderTest : public ::testing::TestWithParam<ForwarderCase>
{
};

} // namespace

TEST_P(ForwarderTest, FailsWithItsOwnError)
{
    EXPECT_EQ(GetParam().answer, SecondCallsError(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForwarderTest,
    ::testing::Values(ForwarderCase{"LibraryThatDidNotLoad", [] { standin::RemoveLibrary("advapi32.dll"); },
                                    "first failed, second failed, error 126"},
                      ForwarderCase{"FunctionMissing", [] { standin::RemoveFunction("SystemFunction036"); },
                                    "first made, second failed, error 127"},
                      // The positive control: with both there, the error set
                      // between the calls is left alone.
                      ForwarderCase{"BothThere", [] {}, "first made, second made, error 183"}),
    [](const ::testing::TestParamInfo<ForwarderCase>& info) { return std::string(info.param.name); });
