#include <string.h>

#include "extract_resource.h"
#include "launcher_messages.h"
#include "q7_fs_path.h"
#include "q7_private_folder.h"
#include "q7_windows_temp_folder.h"
#include "quenfold_setup_app.h"
#include "start_installer.h"

namespace {

const char kPackageFileName[] = "QuenfoldSetup.msi";

void ReportFailure(const char* pattern, const char* path)
{
    CStringA message;
    message.Format(pattern, path);
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION, 0);
}

bool IsInstalled(const CStringA& productCode)
{
    char product[64];
    memset(product, 0, sizeof product);
    for (DWORD index = 0; MsiEnumProductsA(index, product) == ERROR_SUCCESS; ++index)
        if (productCode == product)
            return true;
    return false;
}

} // namespace

void CQ7QuenfoldSetupBootENApp::DeployPackage(UINT resourceId, CStringA productCode)
{
    bool installed = IsInstalled(productCode);

    // The installer runs elevated: its package lies where the user's
    // unelevated programs can neither replace nor hold it, never in the
    // user's own temporary folder.
    CStringA windowsTemp;
    if (!Q7QueryWindowsTempFolder(windowsTemp)) {
        AfxMessageBox(kTempFolderNotFound, MB_OK | MB_ICONEXCLAMATION, 0);
        return;
    }
    CStringA folder;
    if (!Q7CreatePrivateFolder(windowsTemp, folder)) {
        ReportFailure(kPackageNotWritten, windowsTemp);
        return;
    }

    CStringA packagePath = Q7FsPathT<Traits::Q7FsPathStrTraitA>(folder).Join(kPackageFileName);
    if (!ExtractResourceToFile(packagePath, resourceId, "MSI")) {
        RemoveDirectoryA(folder);
        ReportFailure(kPackageNotWritten, windowsTemp);
        return;
    }
    // The folder stays for the installer, until a clean-up of the Windows
    // temporary folder removes it.
    if (!StartInstaller(packagePath, folder, installed)) {
        DeleteFileA(packagePath);
        RemoveDirectoryA(folder);
        ReportFailure(kInstallerNotStarted, packagePath);
    }
}
