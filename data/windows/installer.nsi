; The TARUK installer for Windows (NSIS 3, 64-bit Unicode): a per-user install without
; administrator rights into %LOCALAPPDATA%\Programs\TARUK, Start-menu entries for the
; viewer, the level editor and the README, and an uninstaller registered with "Apps"
; under HKCU. An optional component, off unless chosen, puts the editor into Explorer's
; "Open with" list of .txt files (the level sources) without touching what opens them
; by default. Silent with /S; /OPENWITH chooses that component; /D=FOLDER (last on the
; line) installs elsewhere.
; scripts/package-windows.sh runs it with VERSION, STAGE (the unpacked package, whose
; files.nsh and unfiles.nsh list exactly what is installed) and OUTFILE defined.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TARUK"
; The "Open with" entries of the editor for .txt, all in the user's own classes: the
; editor as an application, a ProgID of its own, and the two lists of .txt that name them.
!define CLASSES "Software\Classes"
!define EDIT_APP "${CLASSES}\Applications\taruk-edit.exe"
!define EDIT_PROGID "TARUK.LevelSource"
!define SHCNE_ASSOCCHANGED 0x08000000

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
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Takes away the "Open with" entries of the editor, and the keys of .txt that only held
; them; whatever else the user's .txt key holds stays.
!macro RemoveOpenWith
    DeleteRegKey HKCU "${EDIT_APP}"
    DeleteRegKey HKCU "${CLASSES}\${EDIT_PROGID}"
    DeleteRegKey HKCU "${CLASSES}\.txt\OpenWithList\taruk-edit.exe"
    DeleteRegValue HKCU "${CLASSES}\.txt\OpenWithProgids" "${EDIT_PROGID}"
    DeleteRegKey /ifnosubkeys /ifnovalues HKCU "${CLASSES}\.txt\OpenWithList"
    DeleteRegKey /ifnosubkeys /ifnovalues HKCU "${CLASSES}\.txt\OpenWithProgids"
    DeleteRegKey /ifnosubkeys /ifnovalues HKCU "${CLASSES}\.txt"
    DeleteRegValue HKCU "${UNINSTALL_KEY}" "OpenWithTxt"
    System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
!macroend

Section "TARUK" SecMain
    SectionIn RO
    !include "${STAGE}/files.nsh"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ; The shortcuts start in the install folder, where the viewer finds the demo.
    SetOutPath "$INSTDIR"
    CreateDirectory "$SMPROGRAMS\TARUK"
    CreateShortCut "$SMPROGRAMS\TARUK\TARUK.lnk" "$INSTDIR\taruk.exe" "" "$INSTDIR\taruk.exe" 0 \
        SW_SHOWNORMAL "" "The TARUK viewer on the demo level"
    CreateShortCut "$SMPROGRAMS\TARUK\TARUK level editor.lnk" "$INSTDIR\taruk-edit.exe" "" \
        "$INSTDIR\taruk-edit.exe" 0 SW_SHOWNORMAL "" "Make and change TARUK levels"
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

; Off unless chosen: .txt is every text file, not only level sources.
Section /o "Editor in Open with" SecOpenWith
    WriteRegStr HKCU "${EDIT_APP}" "FriendlyAppName" "TARUK level editor"
    WriteRegStr HKCU "${EDIT_APP}\DefaultIcon" "" "$INSTDIR\taruk-edit.exe,0"
    WriteRegStr HKCU "${EDIT_APP}\shell\open\command" "" '"$INSTDIR\taruk-edit.exe" "%1"'
    WriteRegStr HKCU "${EDIT_APP}\SupportedTypes" ".txt" ""
    WriteRegStr HKCU "${CLASSES}\${EDIT_PROGID}" "" "TARUK level source"
    WriteRegStr HKCU "${CLASSES}\${EDIT_PROGID}" "FriendlyTypeName" "TARUK level source"
    WriteRegStr HKCU "${CLASSES}\${EDIT_PROGID}\DefaultIcon" "" "$INSTDIR\taruk-edit.exe,0"
    WriteRegStr HKCU "${CLASSES}\${EDIT_PROGID}\shell\open\command" "" \
        '"$INSTDIR\taruk-edit.exe" "%1"'
    ; Both lists: OpenWithProgids for Windows since Vista, OpenWithList for older shells.
    WriteRegNone HKCU "${CLASSES}\.txt\OpenWithProgids" "${EDIT_PROGID}"
    WriteRegStr HKCU "${CLASSES}\.txt\OpenWithList\taruk-edit.exe" "" ""
    ; What the uninstaller, or a later install without the component, takes away again.
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "OpenWithTxt" 1
    System::Call 'shell32::SHChangeNotify(i ${SHCNE_ASSOCCHANGED}, i 0, p 0, p 0)'
SectionEnd

; Installed again without the component: the entries an earlier install made go.
Section "-Open with, unchosen"
    ${IfNot} ${SectionIsSelected} ${SecOpenWith}
        ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "OpenWithTxt"
        ${If} $0 == 1
            !insertmacro RemoveOpenWith
        ${EndIf}
    ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecMain} "The viewer, the level editor, the tools and the demo."
    !insertmacro MUI_DESCRIPTION_TEXT ${SecOpenWith} \
        "Adds the level editor to the $\"Open with$\" list of .txt files. What opens them by default stays as it is."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; /OPENWITH chooses the component, and so does an earlier install that had it.
Function .onInit
    SetShellVarContext current
    ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "OpenWithTxt"
    ${GetParameters} $1
    ClearErrors
    ${GetOptions} $1 "/OPENWITH" $2
    ${IfNot} ${Errors}
    ${OrIf} $0 == 1
        !insertmacro SelectSection ${SecOpenWith}
    ${EndIf}
FunctionEnd

Function un.onInit
    SetShellVarContext current
FunctionEnd

; Only what the installer put there is removed: files the user added (screenshots, a
; texture pack of their own) stay, and so does their folder.
Section "Uninstall"
    !include "${STAGE}/unfiles.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\TARUK\TARUK.lnk"
    Delete "$SMPROGRAMS\TARUK\TARUK level editor.lnk"
    Delete "$SMPROGRAMS\TARUK\TARUK README.lnk"
    RMDir "$SMPROGRAMS\TARUK"
    ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "OpenWithTxt"
    ${If} $0 == 1
        !insertmacro RemoveOpenWith
    ${EndIf}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
