// Memory and writes while deploying packages of growing size on the host
// build: the figures must not grow with the package.
#include <stdio.h>

#include <string>
#include <vector>

#include "allocation_counter.h"
#include "drive_c.h"
#include "quenfold_setup_app.h"
#include "resource.h"
#include "stand_in.h"

int main()
{
    printf("| package | largest allocation | peak heap | WriteFile calls | bytes per call |\n");
    printf("|---|---|---|---|---|\n");
    for (size_t mib : {1, 16, 64}) {
        std::vector<char> package(mib << 20, 'q');
        standin::Reset();
        DriveC drive;
        drive.Mount();
        standin::AddResource("MSI", IDR_PACKAGE_X86, package.data(), package.size());
        standin::SetComponentState("{CC29EA4B-7BC2-11D1-A921-00A0C91E2AA2}", INSTALLSTATE_LOCAL);
        // Only the launcher's own run, between Start and Stop, is counted.
        AllocationCounter::Start();
        AfxWinMain(standin::Module(), nullptr, const_cast<LPSTR>(""), SW_SHOW);
        AllocationCounter::Stop();

        size_t largest = standin::Heap().largestBlock > AllocationCounter::LargestBlock()
                             ? standin::Heap().largestBlock
                             : AllocationCounter::LargestBlock();
        std::string writes;
        int calls = 0;
        // Each log line that starts with "WriteFile(" is one call; the text after its first ", "
        // and up to " bytes" is kept, and the kept texts are joined by blanks.
        for (const std::string& line : standin::Log())
            if (line.rfind("WriteFile(", 0) == 0) {
                ++calls;
                size_t comma = line.find(", ");
                writes += (writes.empty() ? "" : " ") + line.substr(comma + 2, line.find(" bytes") - comma - 2);
            }
        printf("| %zu MiB (%zu bytes) | %zu bytes | %zu bytes | %d | %s |\n", mib, package.size(), largest,
               standin::Heap().peakBytes, calls, writes.c_str());
    }
    return 0;
}
