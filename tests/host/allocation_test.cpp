#include <vector>

#include "allocation_counter.h"
#include "drive_c.h"
#include "launcher_fixture.h"
#include "resource.h"

// The package is written straight from the loaded resource: deploying
// 64 MiB takes no block of memory anywhere near its size.
TEST_F(LauncherTest, DeployingALargePackageCopiesNothing)
{
    const size_t size = 64u << 20;
    // Made before counting starts. The marks on its first and last bytes show in the final
    // comparison if the copy is cut or shifted.
    std::vector<char> package(size, 'q');
    package.front() = 'B';
    package.back() = 'E';
    DriveC drive;
    drive.Mount();
    standin::AddResource("MSI", IDR_PACKAGE_X86, package.data(), package.size());
    standin::SetComponentState(marker::k32[0], INSTALLSTATE_LOCAL);

    AllocationCounter::Start();
    EXPECT_EQ(0, RunLauncher());
    AllocationCounter::Stop();

    // Neither heap may hold a block over 64 KiB, a 1024th of the package.
    EXPECT_LE(AllocationCounter::LargestBlock(), 64u << 10);
    EXPECT_LE(standin::Heap().largestBlock, 64u << 10);
    // Exactly one WriteFile line names all 67108864 bytes (64 << 20), so the package went in a
    // single call.
    EXPECT_EQ(1, std::count_if(standin::Log().begin(), standin::Log().end(), [](const std::string& line) {
                  return line.rfind("WriteFile(file#2, 67108864 bytes", 0) == 0;
              }));
    EXPECT_EQ(std::string(package.data(), size),
              drive.Contents()[std::string("C:\\Windows\\Temp\\") + kFirstFolderName + "\\QuenfoldSetup.msi"]);
}
