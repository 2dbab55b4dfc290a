; The TARUK installer for Windows (NSIS 3, 64-bit Unicode): a per-user install without
; administrator rights into %LOCALAPPDATA%\Programs\TARUK, Start-menu entries for the
; viewer and the README, and an uninstaller registered with "Apps" under HKCU. Silent
; with /S; /D=FOLDER (last on the line) installs elsewhere.
; scripts/package-windows.sh runs it with VERSION, STAGE (the unpacked package, whose
; files.nsh and unfiles.nsh list exactly what is installed) and OUTFILE defined.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TARUK"

Name "TARUK ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\TARUK"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "TARUK ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "TARUK"
VIAddVersionKey /LANG=1033 "FileDescription" "TARUK ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "The TARUK authors"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) the TARUK authors, MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\taruk.exe"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetShellVarContext current
FunctionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

Section "TARUK"
    !include "${STAGE}/files.nsh"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The shortcuts start in the install folder, where the viewer finds the demo.
    SetOutPath "$INSTDIR"
    CreateDirectory "$SMPROGRAMS\TARUK"
    CreateShortCut "$SMPROGRAMS\TARUK\TARUK.lnk" "$INSTDIR\taruk.exe" "" "$INSTDIR\taruk.exe" 0 \
        SW_SHOWNORMAL "" "The TARUK viewer on the demo level"
    CreateShortCut "$SMPROGRAMS\TARUK\TARUK README.lnk" "$INSTDIR\README.txt" "" "" 0 \
        SW_SHOWNORMAL "" "How to use the viewer and the tools"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "TARUK"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The TARUK authors"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\taruk.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

; Only what the installer put there is removed: files the user added (screenshots, a
; texture pack of their own) stay, and so does their folder.
Section "Uninstall"
    !include "${STAGE}/unfiles.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\TARUK\TARUK.lnk"
    Delete "$SMPROGRAMS\TARUK\TARUK README.lnk"
    RMDir "$SMPROGRAMS\TARUK"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
