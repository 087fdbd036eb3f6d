; Sonivra's installer for Windows: per user, no administrator rights, into
; %LOCALAPPDATA%\Programs\Sonivra unless the user picks another folder. scripts/package-windows
; builds it with SOURCE (the folder to install), FILES (its file list, made from that folder) and
; OUTFILE defined.
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma
ManifestDPIAware true

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "${FILES}/version.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sonivra"

Name "Sonivra"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Sonivra"
; An update goes where the last install went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Sonivra ${VERSION_TEXT}"

VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=0 "ProductName" "Sonivra"
VIAddVersionKey /LANG=0 "CompanyName" "com.sonivra"
VIAddVersionKey /LANG=0 "FileDescription" "Sonivra – instalare"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION_TEXT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION_TEXT}"
VIAddVersionKey /LANG=0 "LegalCopyright" "com.sonivra"

!define MUI_ICON "${FILES}/vemra.ico"
!define MUI_UNICON "${FILES}/vemra.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\vemra.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The system's language picks one, as in the program: Romanian on a Romanian Windows, English
; (the first) anywhere else.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Romanian"

LangString removeData ${LANG_ROMANIAN} "Ștergi și datele tale din Sonivra (setările, lista de descărcări, proiectele)?$\r$\nMelodiile din folderul Sonivra rămân."
LangString removeData ${LANG_ENGLISH} "Remove your Sonivra data too (the settings, the list of downloads, the projects)?$\r$\nThe songs in the Sonivra folder stay."

Section "Sonivra"
    ; An earlier version goes first, by its own uninstaller (quietly: the user's data stays), so
    ; that none of its files outlives it.
    IfFileExists "$INSTDIR\uninstall.exe" 0 fresh
        InitPluginsDir
        CopyFiles /SILENT "$INSTDIR\uninstall.exe" "$PLUGINSDIR\previous-uninstall.exe"
        ExecWait '"$PLUGINSDIR\previous-uninstall.exe" /S _?=$INSTDIR'
    fresh:
    SetOutPath "$INSTDIR"
    !include "${FILES}/install.nsh"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortCut "$SMPROGRAMS\Sonivra.lnk" "$INSTDIR\vemra.exe" "" "$INSTDIR\vemra.exe" 0

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Sonivra"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Sonivra"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vemra.exe,0"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
    ; Only the files this version installed, then its folders once empty: a folder the user
    ; chose may hold other things.
    !include "${FILES}/uninstall.nsh"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Sonivra.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    ; The user's settings, transfer list, projects and yt-dlp stay unless they ask; the songs in
    ; the Sonivra download folder always stay.
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(removeData)" /SD IDNO IDNO kept
        RMDir /r "$APPDATA\Sonivra"
        RMDir /r "$LOCALAPPDATA\Sonivra"
    kept:
SectionEnd
