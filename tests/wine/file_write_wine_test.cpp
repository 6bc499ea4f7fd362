// The write-only file on the real Windows file services.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "q7_file_write.h"

namespace {

// Each test works on one file, package.msi, in its own folder under the temporary directory; SetUp
// deletes any file left there, so every test starts with none.
class FileWriteOnWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // GetTempPathA returns the path with a trailing backslash, so the folder name is appended
        // directly.
        m_dir = std::string(temp) + "q7-file-write-test";
        // A folder left by an earlier run makes this fail while staying usable, so the result is
        // not checked.
        CreateDirectoryA(m_dir.c_str(), nullptr);
        m_file = m_dir + "\\package.msi";
        DeleteFileA(m_file.c_str());
    }
    void TearDown() override
    {
        DeleteFileA(m_file.c_str());
        RemoveDirectoryA(m_dir.c_str());
    }

    static std::string Read(const std::string& name)
    {
        // Sharing both reading and writing keeps this open compatible with a handle that still
        // holds the file; if the open fails, the loop never runs and an empty string comes back.
        HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        std::string bytes;
        char chunk[4096];
        DWORD done = 0;
        // Reads 4096-byte chunks until ReadFile reports zero bytes at the end of the file.
        while (file != INVALID_HANDLE_VALUE && ReadFile(file, chunk, sizeof chunk, &done, nullptr) && done > 0)
            bytes.append(chunk, done);
        CloseHandle(file);
        return bytes;
    }

    // A second, independent handle standing for another program, so the sharing rules between it
    // and the writer's handle can be checked.
    static HANDLE OpenOther(const std::string& name, DWORD access, DWORD share)
    {
        return CreateFileA(name.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    }

    std::string m_dir;
    std::string m_file;
};

TEST_F(FileWriteOnWindows, CreateAlwaysEmptiesAnExistingFile)
{
    {
        // Thirty-two bytes first, so that the final five-byte "newer" proves the file was emptied
        // rather than written over in place, which would leave the old tail after it.
        Q7FileWrite old(m_file.c_str(), 0, CREATE_ALWAYS);
        ASSERT_TRUE(old.Write("an older and much longer package", 32));
    }
    {
        Q7FileWrite file(m_file.c_str(), FILE_SHARE_READ, CREATE_ALWAYS);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_TRUE(file.Write("new", 3));
        // A zero-length write must succeed and add nothing.
        EXPECT_TRUE(file.Write("", 0));
        EXPECT_TRUE(file.Write("er", 2));
    }
    EXPECT_EQ("newer", Read(m_file));
}

// The package is created this way: whatever stood there is never opened.
TEST_F(FileWriteOnWindows, CreateNewLeavesAnExistingFileAlone)
{
    {
        Q7FileWrite other(m_file.c_str(), 0, CREATE_ALWAYS);
        ASSERT_TRUE(other.Write("someone else's", 14));
    }
    Q7FileWrite file(m_file.c_str(), FILE_SHARE_READ, CREATE_NEW);
    EXPECT_FALSE(file.IsOpen());
    // The constructor's failed open must be its last Windows call, so the error is still readable
    // here.
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_EXISTS), GetLastError());
    // A write on an object that never opened fails instead of creating anything.
    EXPECT_FALSE(file.Write("ours", 4));
    EXPECT_EQ("someone else's", Read(m_file));
}

TEST_F(FileWriteOnWindows, MissingDirectoryFails)
{
    Q7FileWrite file((m_dir + "\\no such folder\\package.msi").c_str(), FILE_SHARE_READ, CREATE_ALWAYS);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.Write("x", 1));
    // Close on a never-opened object is allowed and leaves it closed.
    file.Close();
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileWriteOnWindows, OthersMayReadButNeitherWriteNorDeleteWhileOpen)
{
    Q7FileWrite file(m_file.c_str(), FILE_SHARE_READ, CREATE_ALWAYS);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.Write("payload", 7));

    // The reader must also share writing, because the writer's handle already holds write access.
    HANDLE reader = OpenOther(m_file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_NE(INVALID_HANDLE_VALUE, reader);
    char bytes[8] = {};
    DWORD done = 0;
    EXPECT_TRUE(ReadFile(reader, bytes, 7, &done, nullptr));
    EXPECT_EQ(std::string("payload"), std::string(bytes, done));
    CloseHandle(reader);

    // Refused because the writer shares reading alone: a new write access conflicts with it.
    HANDLE writer = OpenOther(m_file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    EXPECT_EQ(INVALID_HANDLE_VALUE, writer);
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), GetLastError());

    // Deleting needs delete sharing, which the open handle does not grant; once it is closed, the
    // delete succeeds.
    EXPECT_FALSE(DeleteFileA(m_file.c_str()));
    file.Close();
    EXPECT_TRUE(DeleteFileA(m_file.c_str()));
}

// Windows lets a new handle refuse read sharing only when no open handle
// may read: so this open succeeds exactly because the file's own handle
// was opened for writing alone.
TEST_F(FileWriteOnWindows, ItsOwnHandleCannotRead)
{
    Q7FileWrite file(m_file.c_str(), FILE_SHARE_READ, CREATE_ALWAYS);
    ASSERT_TRUE(file.IsOpen());
    HANDLE refusingReaders = OpenOther(m_file, GENERIC_READ, FILE_SHARE_WRITE);
    EXPECT_NE(INVALID_HANDLE_VALUE, refusingReaders) << "error " << GetLastError();
    CloseHandle(refusingReaders);

    // The check itself tells: a handle that may read makes the same open fail.
    HANDLE readable = OpenOther(m_file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    // readable already holds read access, so a new open that refuses read sharing conflicts with
    // it.
    EXPECT_EQ(INVALID_HANDLE_VALUE, OpenOther(m_file, GENERIC_READ, FILE_SHARE_WRITE));
    CloseHandle(readable);
}

} // namespace
