; The Windows installer, built by scripts/package-windows with Debian's makensis:
;   makensis -INPUTCHARSET UTF8 -DVERSION=… -DSTAGING=<folder of the programs> -DOUTFILE=… qingluan.nsi
; A per-user install (no administrator rights): the program folder under the user's
; local application data is the user's own and writable, so the settings file, its
; side files and the logs live beside the program, as the program expects.
; A 64-bit installer for a 64-bit program (and Wine with only wine64 runs it).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef STAGING
  !error "STAGING is not defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "qingluan-${VERSION}-setup.exe"
!endif

!define TITLE "岚舟·青鸾助手"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Qingluan"

Name "${TITLE} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Qingluan"
InstallDirRegKey HKCU "Software\Qingluan" "InstallDir"
ShowInstDetails show

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

Section "Install"
  SetOutPath "$INSTDIR"
  File /r "${STAGING}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${TITLE}"
  ; The window when it is there; the command line in a console otherwise.
  IfFileExists "$INSTDIR\qingluan.exe" 0 +3
    CreateShortCut "$SMPROGRAMS\${TITLE}\${TITLE}.lnk" "$INSTDIR\qingluan.exe"
    Goto +2
  CreateShortCut "$SMPROGRAMS\${TITLE}\${TITLE} 命令行.lnk" "$SYSDIR\cmd.exe" \
    '/k cd /d "$INSTDIR" && qingluan-cli.exe --help'
  CreateShortCut "$SMPROGRAMS\${TITLE}\卸载 ${TITLE}.lnk" "$INSTDIR\uninstall.exe"

  WriteRegStr HKCU "Software\Qingluan" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${TITLE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; Removes what the installer put there; the user's settings, side files and logs stay
; (the folder stays with them).
Section "Uninstall"
  !include "${STAGING}.uninstall.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${TITLE}\*.lnk"
  RMDir "$SMPROGRAMS\${TITLE}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Qingluan"
SectionEnd
