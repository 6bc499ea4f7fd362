#include "scratch_dir.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Room a test may fill: the largest package deployed is 64 MiB.
const unsigned long long kRoomNeeded = 256ull << 20;

// In memory where the machine has it with room to spare: the fault walk
// makes and removes a drive for each of its thousands of runs, and a disk's
// file system may wait for each freed block to be discarded. A container's
// /dev/shm is often too small for the largest package.
std::string Base()
{
    struct statvfs room;
    bool roomy = statvfs("/dev/shm", &room) == 0 &&
                 static_cast<unsigned long long>(room.f_bavail) * room.f_frsize >= kRoomNeeded;
    return roomy && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

} // namespace

ScratchDir::ScratchDir()
{
    std::string pattern = Base() + "/quenfold-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}
