; The Windows installer of Varnel Crewmark (made by scripts/package-windows).
;
; Installs for the user who runs it, without administrator rights, into
; %LOCALAPPDATA%\Programs\Varnel Crewmark, adds a Start-menu entry and registers
; an uninstaller under the user's "Apps" list. Silent with /S. With
; /SERVER=https://… it writes crewmark.ini beside the program naming that agency
; server as the default; without it, an existing crewmark.ini is left as it is
; and none is written.
;
; The user's own settings (%APPDATA%\Varnel\Varnel Crewmark) and the password
; and session remembered in the Windows credential store are the user's, not the
; program's: the uninstaller leaves them.
;
; Defined by makensis -D…: VERSION, STAGE (the program folder), OUTFILE, ICON,
; FILE_LIST (an include of Delete and RMDir lines for the staged files).

; A 64-bit installer for a 64-bit program (also runs where 32-bit programs do not).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Varnel Crewmark"
!define PUBLISHER "Varnel"
!define PROGRAM "Varnel_Crewmark.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VarnelCrewmark"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "© ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var Server

; The value of /SERVER= in the command line: the text after it up to the next
; space, or up to the closing quote where the option was quoted as a whole
; ("/SERVER=…"). NSIS's own GetOptions cannot be used: it ends a value at the
; next "/", and a web address is full of them.
Function ReadServerOption
  StrCpy $Server ""
  ${GetParameters} $0
  StrLen $1 $0
  StrCpy $2 0
  ${Do}
    ${If} $2 >= $1
      Return
    ${EndIf}
    StrCpy $3 $0 8 $2
    ${If} $3 == "/SERVER="
      ${Break}
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
  ; Quoted as a whole when the character before the option is a quote.
  StrCpy $5 " "
  ${If} $2 > 0
    IntOp $4 $2 - 1
    StrCpy $4 $0 1 $4
    ${If} $4 == '"'
      StrCpy $5 '"'
    ${EndIf}
  ${EndIf}
  IntOp $2 $2 + 8
  ${Do}
    ${If} $2 >= $1
      ${Break}
    ${EndIf}
    StrCpy $3 $0 1 $2
    ${If} $3 == $5
      ${Break}
    ${EndIf}
    StrCpy $Server "$Server$3"
    IntOp $2 $2 + 1
  ${Loop}
FunctionEnd

Function .onInit
  SetShellVarContext current
  Call ReadServerOption
  ; Only a web address is written: the client reads it as its default server.
  ${If} $Server != ""
    StrCpy $1 $Server 8
    StrCpy $2 $Server 7
    ${If} $1 != "https://"
    ${AndIf} $2 != "http://"
      IfSilent +2
      MessageBox MB_ICONSTOP "/SERVER= needs an address that starts with https:// or http:// (given: $Server)."
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  ; A program still running keeps its files: say so instead of leaving a mix.
  ClearErrors
  File /r "${STAGE}\*.*"
  ${If} ${Errors}
    IfSilent +2
    MessageBox MB_ICONSTOP "Some files could not be written to $INSTDIR. Close ${PRODUCT} and run the installer again."
    SetErrorLevel 3
    Abort
  ${EndIf}

  ${If} $Server != ""
    WriteINIStr "$INSTDIR\crewmark.ini" "General" "default_server_url" "$Server"
  ${EndIf}

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PROGRAM}" "" "$INSTDIR\${PROGRAM}" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ; The files the installer put there, then the folders they leave empty: what
  ; else a user keeps in that folder stays, and so do the user's settings and
  ; credentials.
  !include "${FILE_LIST}"
  Delete "$INSTDIR\crewmark.ini"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
