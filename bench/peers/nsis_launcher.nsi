; The launcher's job as an NSIS user would write it: a measuring stick for
; the benchmark, not a product. makensis -DPACKAGE_X64=... -DPACKAGE_X86=... -DOUTFILE=...
; -DPRODUCT_X64=... -DPRODUCT_X86=... -DPOLISH_X64=... -DPOLISH_X86=... (the codes of app/editions.json)
Unicode false
Name "Brellix Quenfold"
OutFile "${OUTFILE}"
RequestExecutionLevel admin
SilentInstall silent

!include LogicLib.nsh

!define NOT_FOUND_TEXT "Microsoft Outlook not detected. This application requires Microsoft Outlook 2000, XP, 2003, 2007 or 2010 for proper operation.$\n$\nInstall Microsoft Outlook and retry."
!define TRIAL_TEXT "The Installer detected Microsoft Outlook Trial version. This application requires Microsoft Outlook 2000, XP, 2003, 2007 or 2010 full version for proper operation.$\n$\nInstall Microsoft Outlook full version and retry."
!define POLISH_TEXT "There is already polish version of Brellix Quenfold installed on this system. Please use polish version of a setup program to update the product."

; Sets $0 to 1 when the component is registered, else to 0.
!macro Registered CODE
  System::Call 'msi::MsiLocateComponentA(t "${CODE}", t .r1, *i 1023) i .r0'
  ${If} $0 == -1
  ${OrIf} $0 == 2
    StrCpy $0 0
  ${Else}
    StrCpy $0 1
  ${EndIf}
!macroend

; Refuses for a Polish edition, then writes the package and starts it.
!macro Deploy POLISH_UPGRADE_CODE PRODUCT_CODE PACKAGE
  System::Call 'msi::MsiEnumRelatedProductsA(t "${POLISH_UPGRADE_CODE}", i 0, i 0, t .r1) i .r0'
  ${If} $0 == 0
  ${AndIf} $1 != ""
    MessageBox MB_OK|MB_ICONEXCLAMATION "${POLISH_TEXT}"
    Quit
  ${EndIf}
  StrCpy $3 0 ; installed
  StrCpy $2 0 ; index
  ${Do}
    System::Call 'msi::MsiEnumProductsA(i r2, t .r1) i .r0'
    ${IfThen} $0 != 0 ${|} ${ExitDo} ${|}
    ${If} $1 S== "${PRODUCT_CODE}"
      StrCpy $3 1
      ${ExitDo}
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
  SetOutPath $TEMP
  File "/oname=QuenfoldSetup.msi" "${PACKAGE}"
  ${If} $3 == 1
    ExecShell "open" "msiexec.exe" '/i "$TEMP\QuenfoldSetup.msi" REINSTALL=ALL REINSTALLMODE=vomus'
  ${Else}
    ExecShell "open" "$TEMP\QuenfoldSetup.msi"
  ${EndIf}
!macroend

Section
  !insertmacro Registered "{ECCC8A38-7855-46CA-88FB-3BAA7CD95E56}"
  ${If} $0 == 1
    !insertmacro Deploy "${POLISH_X64}" "${PRODUCT_X64}" "${PACKAGE_X64}"
    Return
  ${EndIf}
  !insertmacro Registered "{CC29EA4B-7BC2-11D1-A921-00A0C91E2AA2}"
  ${If} $0 == 0
    !insertmacro Registered "{3CE26368-6322-4ABF-B11B-458F5C450D0F}"
  ${EndIf}
  ${If} $0 == 0
    !insertmacro Registered "{0638C49D-BB8B-4CD1-B191-055E8F325736}"
  ${EndIf}
  ${If} $0 == 0
    !insertmacro Registered "{DE6A97CD-93BF-455C-A45F-7694344B686F}"
  ${EndIf}
  ${If} $0 == 0
    !insertmacro Registered "{CFF13DD8-6EF2-49EB-B265-E3BFC6501C1D}"
  ${EndIf}
  ${If} $0 == 1
    !insertmacro Deploy "${POLISH_X86}" "${PRODUCT_X86}" "${PACKAGE_X86}"
    Return
  ${EndIf}
  !insertmacro Registered "{643B286C-4F1A-4E42-94A9-B076BF4288E9}"
  ${If} $0 == 1
    MessageBox MB_OK|MB_ICONEXCLAMATION "${TRIAL_TEXT}"
  ${Else}
    MessageBox MB_OK|MB_ICONEXCLAMATION "${NOT_FOUND_TEXT}"
  ${EndIf}
SectionEnd
