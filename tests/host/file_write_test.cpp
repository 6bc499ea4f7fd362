#include <gtest/gtest.h>

#include "q7_file_write.h"
#include "scratch_dir.h"
#include "stand_in.h"

class FileWriteTest : public ::testing::Test
{
protected:
    void SetUp() override { standin::Reset(); }
    // Counts the log lines that begin with prefix. compare(0, n, prefix) on a line shorter than
    // prefix compares only what the line has, so such a line never counts.
    static int Calls(const std::string& prefix)
    {
        int count = 0;
        for (const std::string& line : standin::Log())
            count += line.compare(0, prefix.size(), prefix) == 0;
        return count;
    }
    // Paths from m_dir.File sit inside this per-test directory. A name under a subfolder that was
    // never made, such as missing/package.msi, cannot be created there.
    ScratchDir m_dir;
};

TEST_F(FileWriteTest, CreatesAnewWritesInOrderAndClosesOnce)
{
    std::string name = m_dir.File("package.msi");
    // The file starts with 27 bytes so that the final check proves the open truncates: only the 5
    // written bytes, abcde, may remain.
    WriteFile(name, "an older and longer content");
    {
        Q7FileWrite file(name.c_str(), FILE_SHARE_READ, CREATE_ALWAYS);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.Write("abc", 3));
        // A zero-length write still reaches WriteFile, as the log's 0 bytes line shows, and it
        // counts as success.
        EXPECT_TRUE(file.Write("", 0));
        EXPECT_TRUE(file.Write("de", 2));
        file.Close();
        // The second Close and the destructor at the end of the block add no CloseHandle: the log
        // holds exactly one.
        file.Close();
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ("abcde", ReadFile(name));
    EXPECT_EQ((std::vector<std::string>{"CreateFileA(\"" + name + "\", 0x40000000, 0x1, null, 2, 0x80, null) -> file#1",
                                        "WriteFile(file#1, 3 bytes, null)", "WriteFile(file#1, 0 bytes, null)",
                                        "WriteFile(file#1, 2 bytes, null)", "CloseHandle(file#1)"}),
              standin::Log());
}

// A write on a closed file is still passed to the system, which fails it
// on the invalid handle; closing a file that never opened calls nothing.
TEST_F(FileWriteTest, FailedOpenLeavesItClosedItsWriteFailsAndItsDestructionCallsNothing)
{
    std::string name = m_dir.File("missing/package.msi");
    {
        Q7FileWrite file(name.c_str(), FILE_SHARE_READ, CREATE_ALWAYS);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(file.Write("abc", 3));
    }
    EXPECT_EQ((std::vector<std::string>{"CreateFileA(\"" + name +
                                            "\", 0x40000000, 0x1, null, 2, 0x80, null) -> "
                                            "INVALID_HANDLE_VALUE",
                                        "WriteFile(INVALID_HANDLE_VALUE, 3 bytes, null)"}),
              standin::Log());
}

TEST_F(FileWriteTest, OpenClosesTheOpenFileFirstEvenWhenTheNewOpenFails)
{
    std::string first = m_dir.File("first");
    Q7FileWrite file(first.c_str(), 0, CREATE_ALWAYS);
    ASSERT_TRUE(file.IsOpen());
    // Each Open closes the current handle before creating the next one. The failing third open has
    // therefore already closed file#2, which gives two CloseHandle calls and no file left open.
    EXPECT_TRUE(file.Open(m_dir.File("second").c_str(), FILE_SHARE_READ, CREATE_ALWAYS));
    EXPECT_FALSE(file.Open(m_dir.File("none/third").c_str(), 0, CREATE_ALWAYS));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(2, Calls("CloseHandle"));
    EXPECT_EQ(0, standin::OpenFileCount());
    // The log runs: the constructor's CreateFileA, CloseHandle(file#1), the second CreateFileA,
    // then this close at index 3, before the failing third CreateFileA.
    EXPECT_EQ("CloseHandle(file#2)", standin::Log()[3]);
}

TEST_F(FileWriteTest, PassesTheCallersDisposition)
{
    std::string name = m_dir.File("kept");
    WriteFile(name, "kept");
    Q7FileWrite file(m_dir.File("other").c_str(), FILE_SHARE_READ, CREATE_ALWAYS);
    // The failed open takes no handle number, so the next success is file#2. OPEN_EXISTING leaves
    // the existing content in place.
    EXPECT_FALSE(file.Open(m_dir.File("absent").c_str(), 0, OPEN_EXISTING));
    EXPECT_TRUE(file.Open(name.c_str(), FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
    EXPECT_EQ("kept", ReadFile(name));
    // The disposition reaches CreateFileA as 3, and the two share flags reach it combined as 0x3.
    EXPECT_EQ("CreateFileA(\"" + name + "\", 0x40000000, 0x3, null, 3, 0x80, null) -> file#2", standin::Log().back());
}

TEST_F(FileWriteTest, AShortWriteReportedAsSuccessIsAFailure)
{
    std::string name = m_dir.File("package.msi");
    Q7FileWrite file(name.c_str(), FILE_SHARE_READ, CREATE_ALWAYS);
    // From here on, each WriteFile moves at most 4 bytes but still reports success. Write fails
    // when fewer bytes move than were asked for, here 4 of 10.
    standin::LimitWrites(4);
    EXPECT_FALSE(file.Write("0123456789", 10));
    EXPECT_TRUE(file.Write("abcd", 4));
    // There is one WriteFile per Write, so the short write is not retried.
    EXPECT_EQ(2, Calls("WriteFile"));
}
