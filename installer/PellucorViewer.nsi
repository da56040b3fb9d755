; The Windows installer of Pellucor Viewer: installs the program folder that scripts/windows-deploy
; lays out, per machine under Program Files, with a Start-menu shortcut and an uninstaller. The
; uninstaller removes what was installed and keeps the user's saved accounts and settings
; (Parameter\UseInfo.json, Parameter\path.json) and anything else the program or an administrator
; put there. Both first close the running copies of the installed program, found by their
; executable file, as its close button would (it signs out: the tunnel it started stops, the
; credential files it wrote go); a copy that does not close, or another program that holds the file
; open, is named and left to the user (Retry or Cancel; a silent run stops, exit code 2). The
; install folder is given an access list that lets only administrators change it. The uninstaller then deletes
; the credential files a copy that ended without signing out left. The installer starts nothing: it
; runs as an administrator, and the program must start as the user.
;
; Installing a version older than the one installed is refused (a silent run ends with exit code
; 1638, Windows' "another version of this product is already installed") unless the command line
; says /ALLOWDOWNGRADE; asked interactively, the user decides.
;
; makensis -DVERSION=1.4.0 -DSOURCE_DIR=<install folder> -DOUTPUT_FILE=<setup.exe> PellucorViewer.nsi
; -DLISTS_DIR=<folder of install-files.nsh and uninstall-files.nsh> -DINSTALL_GUARD=<install-guard.exe>
; [-DSIGN_COMMAND=<program that signs the file it is given in place>]
; (scripts/windows-package does this, and makes both lists from the folder's contents.)

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "MUI2.nsh"
!include "WordFunc.nsh"
!include "x64.nsh"

!define PRODUCT "Pellucor Viewer"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\PellucorViewer"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTPUT_FILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin

; Authenticode: the installer, and the uninstaller it writes, signed as makensis writes them.
!ifdef SIGN_COMMAND
!finalize '"${SIGN_COMMAND}" "%1"' = 0
!uninstfinalize '"${SIGN_COMMAND}" "%1"' = 0
!endif
ManifestDPIAware true
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Pellucor"

!define MUI_ICON "${SOURCE_DIR}\Parameter\image.ico"
!define MUI_UNICON "${SOURCE_DIR}\Parameter\image.ico"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString StillRunning ${LANG_ENGLISH} "${PRODUCT} is still running, perhaps in another user's session, \
or another program holds its file open (below). Close it, then choose Retry; Cancel stops here."
LangString StillRunning ${LANG_SIMPCHINESE} "${PRODUCT} 仍在运行（可能在其他用户的会话中），或其文件被其他程序占用（见下）。请关闭它，然后点“重试”；点“取消”则停止。"
LangString FolderNotProtected ${LANG_ENGLISH} "${PRODUCT} cannot be installed in this folder: it, or something in it, \
belongs to a user who is not an administrator, who could change the program that runs with administrator \
rights. Choose another folder."
LangString FolderNotProtected ${LANG_SIMPCHINESE} "无法安装到此文件夹：它（或其中的内容）属于非管理员用户，该用户可以修改以管理员权限运行的程序。请选择其他文件夹。"

LangString NewerInstalled ${LANG_ENGLISH} "${PRODUCT} $0 is installed, which is newer than this version ${VERSION}. \
Install the older version over it?"
LangString NewerInstalled ${LANG_SIMPCHINESE} "已安装 ${PRODUCT} $0，比此版本 ${VERSION} 更新。是否用旧版本覆盖安装？"

; Windows' ERROR_PRODUCT_VERSION, which deployment tools read as "another version is installed".
!define EXIT_DOWNGRADE_REFUSED 1638

; An older version does not replace a newer one unless the command line says /ALLOWDOWNGRADE or the
; user agrees; a silent run refused so changes nothing and ends with EXIT_DOWNGRADE_REFUSED.
Function RefuseDowngrade
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
    ${IfThen} $0 == "" ${|} Return ${|}
    ${VersionCompare} "$0" "${VERSION}" $1
    ${IfThen} $1 != 1 ${|} Return ${|}
    ${GetParameters} $2
    ClearErrors
    ${GetOptions} $2 "/ALLOWDOWNGRADE" $3
    ${IfNot} ${Errors}
        Return
    ${EndIf}
    MessageBox MB_YESNO|MB_ICONQUESTION "$(NewerInstalled)" /SD IDNO IDYES allowed
    SetErrorLevel ${EXIT_DOWNGRADE_REFUSED}
    Quit
allowed:
FunctionEnd

; The helper (installer/install_guard.cpp) that does through the Windows API what NSIS cannot: the
; install folder's access list, and the running copies found by their executable file.
!macro DEFINE_UNPACK_GUARD prefix
Function ${prefix}UnpackGuard
    InitPluginsDir
    File "/oname=$PLUGINSDIR\install-guard.exe" "${INSTALL_GUARD}"
FunctionEnd
!macroend
!insertmacro DEFINE_UNPACK_GUARD ""
!insertmacro DEFINE_UNPACK_GUARD "un."

; Asks the running copies of $INSTDIR\PellucorViewer.exe (found by their file, in any session) to
; close as their own close button does (WM_CLOSE): each signs out, which stops the tunnel it started
; and deletes the credential files it wrote. The helper waits up to a minute, the longest such a
; sign-out takes, and says what still holds the file: a copy (with its session) or another program
; that keeps it open. Then the user may retry or stop; a silent run stops.
!macro DEFINE_CLOSE_RUNNING_COPY prefix
Function ${prefix}CloseRunningCopy
    ${Do}
        nsExec::ExecToStack '"$PLUGINSDIR\install-guard.exe" close "$INSTDIR\PellucorViewer.exe" 60'
        Pop $0
        Pop $1
        ${IfThen} $0 == 0 ${|} Return ${|}
        DetailPrint "$1"
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(StillRunning)$\n$\n$1" /SD IDCANCEL IDRETRY retry
        Abort "$(StillRunning) $1"
    retry:
    ${Loop}
FunctionEnd
!macroend
!insertmacro DEFINE_CLOSE_RUNNING_COPY ""
!insertmacro DEFINE_CLOSE_RUNNING_COPY "un."

; The program runs elevated from its folder: only administrators may change it. The folder gets the
; access list of an installed program (SYSTEM and Administrators full control, Users read and execute,
; nothing inherited), and one that a non-administrator owns, or that holds anything such a user owns,
; is refused.
Function ProtectInstallFolder
    nsExec::ExecToStack '"$PLUGINSDIR\install-guard.exe" protect "$INSTDIR"'
    Pop $0
    Pop $1
    ${If} $0 != 0
        DetailPrint "$1"
        MessageBox MB_OK|MB_ICONSTOP "$(FolderNotProtected)$\n$\n$1" /SD IDOK
        Abort "$(FolderNotProtected) $1"
    ${EndIf}
FunctionEnd

; The credential files a copy of the program wrote and did not delete (it ended without signing
; out), as it listed them in Parameter\credentials.lst (path, size and SHA-256 of each), and the
; list. The guard deletes only files with a credential file's extension, or the tunnel's proxy login
; "http-proxy-auth.txt", in a folder named "config", named by a drive path without "..", that still
; are what the program wrote, whatever else the list might hold: another profile's file of the same
; name written since is left alone.
Function un.RemoveLeftCredentials
    nsExec::ExecToStack '"$PLUGINSDIR\install-guard.exe" remove-left-credentials "$INSTDIR"'
    Pop $0
    Pop $1
    DetailPrint "$1"
FunctionEnd

Function .onInit
    SetRegView 64
    SetShellVarContext all
    Call RefuseDowngrade
    Call UnpackGuard
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
    Call un.UnpackGuard
FunctionEnd

Section "Install"
    Call CloseRunningCopy
    Call ProtectInstallFolder
    SetOutPath "$INSTDIR"
    !include "${LISTS_DIR}/install-files.nsh"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\PellucorViewer.exe" "" \
        "$INSTDIR\PellucorViewer.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Pellucor"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\PellucorViewer.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    Call un.CloseRunningCopy
    Call un.RemoveLeftCredentials
    ; Only what the installer put there; folders go only when nothing else is left in them.
    !include "${LISTS_DIR}/uninstall-files.nsh"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
    RMDir "$SMPROGRAMS\${PRODUCT}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
