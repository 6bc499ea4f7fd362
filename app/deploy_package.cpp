#include <string.h>

#include "extract_resource.h"
#include "launcher_messages.h"
#include "q7_fs_path.h"
#include "q7_private_folder.h"
#include "q7_windows_temp_folder.h"
#include "quenfold_setup_app.h"
#include "remove_deployment.h"
#include "start_installer.h"
#include "step_failure_text.h"

namespace {

const char kPackageFileName[] = "QuenfoldSetup.msi";

void ShowMessage(const CStringA& message)
{
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION, 0);
}

void ReportNotWritten(const CStringA& windowsTemp, const Q7StepFailure& failure, const CStringA& leftBehind)
{
    CStringA notes = leftBehind;
    if (!notes.IsEmpty())
        notes += "\n\n";
    CStringA message;
    message.Format(kPackageNotWritten, windowsTemp.GetString(), DescribeStepFailure(failure).GetString(),
                   notes.GetString());
    ShowMessage(message);
}

void ReportNotStarted(const CStringA& folder, const Q7StepFailure& failure, const CStringA& leftBehind)
{
    CStringA msiexec = InstallerProgramPath();
    // What is left is named; otherwise the package is gone, and saying so
    // keeps the user from looking for it.
    CStringA message;
    message.Format(kInstallerNotStarted, msiexec.IsEmpty() ? "msiexec.exe" : msiexec.GetString(), folder.GetString(),
                   DescribeStepFailure(failure).GetString(),
                   leftBehind.IsEmpty() ? kPackageRemoved : leftBehind.GetString());
    ShowMessage(message);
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
    Q7StepFailure failure;
    if (!Q7CreatePrivateFolder(windowsTemp, folder, failure)) {
        ReportNotWritten(windowsTemp, failure, CStringA());
        return;
    }

    CStringA packagePath = Q7FsPathT<Traits::Q7FsPathStrTraitA>(folder).Join(kPackageFileName);
    ExtractOutcome extracted = ExtractResourceToFile(packagePath, resourceId, "MSI", failure);
    if (extracted != ExtractWritten) {
        // A partial package is removed before anything could run it.
        const char* created = extracted == ExtractFileIncomplete ? packagePath.GetString() : nullptr;
        ReportNotWritten(windowsTemp, failure, RemoveDeployment(created, folder));
        return;
    }
    // The folder stays for the installer, until a clean-up of the Windows
    // temporary folder removes it.
    if (!StartInstaller(packagePath, folder, installed, failure))
        ReportNotStarted(folder, failure, RemoveDeployment(packagePath, folder));
}
