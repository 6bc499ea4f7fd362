#include "quenfold_setup_app.h"

#include "launcher_messages.h"

BEGIN_MESSAGE_MAP(CQ7QuenfoldSetupBootENApp, CWinApp)
END_MESSAGE_MAP()

CQ7QuenfoldSetupBootENApp::CQ7QuenfoldSetupBootENApp() : CWinApp(nullptr)
{
}

CQ7QuenfoldSetupBootENApp::~CQ7QuenfoldSetupBootENApp()
{
}

namespace {

// The string table's text, or the same text built in when the table
// cannot be read: never an empty box.
void ShowStringMessage(UINT id, const char* builtIn)
{
    CStringA text = AfxLoadString(id);
    AfxMessageBox(text.IsEmpty() ? builtIn : text.GetString(), MB_OK | MB_ICONEXCLAMATION, static_cast<UINT>(-1));
}

} // namespace

BOOL CQ7QuenfoldSetupBootENApp::InitInstance()
{
    OutlookProbeResult result = ProbeOutlook();
    // Without Windows Installer nothing can be known of Outlook, and
    // nothing could be installed either.
    if (result == OutlookMissing && !AfxWindowsInstallerReachable())
        AfxMessageBox(kWindowsInstallerUnreachable, MB_OK | MB_ICONEXCLAMATION, 0);
    else
        ActOnProbeResult(result);
    // No message loop: the run ends here whatever happened.
    return FALSE;
}

void CQ7QuenfoldSetupBootENApp::ActOnProbeResult(OutlookProbeResult result)
{
    switch (result) {
    case Outlook32:
        SetupEdition32();
        break;
    case Outlook64:
        SetupEdition64();
        break;
    case OutlookTrial:
        ShowStringMessage(IDS_OUTLOOK_TRIAL, kOutlookTrial);
        break;
    default:
        ShowStringMessage(IDS_OUTLOOK_NOT_FOUND, kOutlookNotFound);
        break;
    }
}

CQ7QuenfoldSetupBootENApp theApp;
