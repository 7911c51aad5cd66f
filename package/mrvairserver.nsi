; The station's installer: the 32-bit playback server (the width of the board's driver library),
; the operator client and the catalogue tool, the integration kit for automation vendors, and, off
; by default, the simulated board and Play Server in a folder of their own.
;
; Built by package/CMakeLists.txt (target "installer", tools/package), which passes the defines
; VERSION, OUTFILE, BIN (the win32 build tree) and SRC (the repository).
;
; Silent use:  setup.exe /S [/SIMULATORS] [/D=C:\folder]     (/D last, unquoted, as NSIS wants it)
;              Uninstall.exe /S
; Exit codes: 0 done; 1 cancelled; 2 aborted; 3 a playback server is running (nothing was changed);
; 4 the server did not register.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include WinMessages.nsh

!define CLSID "{717D7D3D-6C25-437B-8AC1-CA41294360DE}"
!define LIBID "{7593BD79-7ECF-4272-A3CF-7A6F3360A55A}"
!define IID "{6EFD09BA-4CB3-4982-AC7F-3ECBFE9D14D0}"
!define PROGID "mrvairserver.MrvAirPlaybackServer"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\MrvAirServer"
!define MAIN_FORM "MrvAirServerMainForm"
!define HWND_MESSAGE -3

Name "Mirvane playback server ${VERSION}"
OutFile "${OUTFILE}"
; The 32-bit Program Files: "C:\Program Files (x86)" on a 64-bit Windows.
InstallDir "$PROGRAMFILES\Mirvane\MrvAirServer"
; An earlier installation is updated where it is.
InstallDirRegKey HKLM "${UNINST_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Replacing or removing a running server would leave it half-updated, and it may be on air.
!macro RefuseWhileServerRuns
  ; Its hidden main form is a message-only window with this caption, of whatever class.
  System::Call 'user32::FindWindowExW(p ${HWND_MESSAGE}, p 0, p 0, w "${MAIN_FORM}") p .r0'
  ${If} $0 P<> 0
    MessageBox MB_OK|MB_ICONSTOP "The Mirvane playback server is running. Close it (or end its automation clients) and run this again; nothing was changed." /SD IDOK
    SetErrorLevel 3
    Quit
  ${EndIf}
!macroend

Section "Playback server, operator client and catalogue tool" SecServer
  SectionIn RO
  ; A server registered before from another folder, in either registry view: its class goes, so
  ; that every client of either width activates the installed one.
  SetRegView 64
  DeleteRegKey HKCR "CLSID\${CLSID}"
  SetRegView 32
  DeleteRegKey HKCR "CLSID\${CLSID}"
  DeleteRegKey HKCR "${PROGID}"

  SetOutPath "$INSTDIR"
  File "${BIN}\server\mrvairserver.exe"
  File "${BIN}\client\mrvclient.exe"
  File "${BIN}\catalogue\mrvcatalogue.exe"
  ; The server writes its own registration data and registers its type library.
  ExecWait '"$INSTDIR\mrvairserver.exe" /RegServer' $0
  ReadRegStr $1 HKCR "CLSID\${CLSID}\LocalServer32" ""
  ${If} $1 != '"$INSTDIR\mrvairserver.exe" /Automation'
  ${AndIf} $1 != '$INSTDIR\mrvairserver.exe /Automation'
    DetailPrint "The server did not register (its class names: $1)"
    SetErrorLevel 4
    Abort
  ${EndIf}

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "Mirvane playback server"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "Ostrel Media"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
SectionEnd

Section "Integration kit (type library, IDL, C++ header, script example)" SecKit
  SetOutPath "$INSTDIR\Kit"
  File "${BIN}\server\Mrvairserver_tlb.tlb"
  File "${BIN}\server\Mrvairserver_tlb.h"
  File "${SRC}\server\Mrvairserver_tlb.idl"
  File "${SRC}\package\kit\Round.vbs"
  File "${SRC}\package\kit\README.txt"
SectionEnd

Section /o "Simulated board and Play Server (no board in this machine)" SecSim
  SetOutPath "$INSTDIR\Simulator"
  File "${BIN}\sim\playserver\Mrvplayserver.dll"
  File "${BIN}\sim\driver\MRVINTER.DLL"
  File "${SRC}\package\simulator\README.txt"
  RegDLL "$INSTDIR\Simulator\Mrvplayserver.dll"
  ; The server loads "MRVINTER.DLL" from its own folder first: chosen, the simulated board is
  ; what it finds there, before any driver of a real board.
  SetOutPath "$INSTDIR"
  File "${BIN}\sim\driver\MRVINTER.DLL"
SectionEnd

; Not chosen this time (an update without the component): the simulators of an earlier
; installation go, so that no simulated driver stays beside the server.
Section "-Simulator removed unless chosen" SecSimGone
  ${IfNot} ${SectionIsSelected} ${SecSim}
  ${AndIf} ${FileExists} "$INSTDIR\Simulator\Mrvplayserver.dll"
    UnRegDLL "$INSTDIR\Simulator\Mrvplayserver.dll"
    Delete "$INSTDIR\Simulator\Mrvplayserver.dll"
    Delete "$INSTDIR\Simulator\MRVINTER.DLL"
    Delete "$INSTDIR\Simulator\README.txt"
    RMDir "$INSTDIR\Simulator"
    Delete "$INSTDIR\MRVINTER.DLL"
  ${EndIf}
SectionEnd

Function .onInit
  !insertmacro RefuseWhileServerRuns
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/SIMULATORS" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecSim}
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro RefuseWhileServerRuns
FunctionEnd

Section "Uninstall"
  ExecWait '"$INSTDIR\mrvairserver.exe" /UnRegServer' $0
  ; The class, program and interface keys and the type library's registration, in both views
  ; (the type library's registration reaches both); the user's settings under HKCU stay.
  SetRegView 32
  DeleteRegKey HKCR "CLSID\${CLSID}"
  DeleteRegKey HKCR "${PROGID}"
  DeleteRegKey HKCR "Interface\${IID}"
  DeleteRegKey HKCR "TypeLib\${LIBID}"
  SetRegView 64
  DeleteRegKey HKCR "Interface\${IID}"
  DeleteRegKey HKCR "TypeLib\${LIBID}"
  SetRegView 32

  ${If} ${FileExists} "$INSTDIR\Simulator\Mrvplayserver.dll"
    UnRegDLL "$INSTDIR\Simulator\Mrvplayserver.dll"
  ${EndIf}
  Delete "$INSTDIR\Simulator\Mrvplayserver.dll"
  Delete "$INSTDIR\Simulator\MRVINTER.DLL"
  Delete "$INSTDIR\Simulator\README.txt"
  RMDir "$INSTDIR\Simulator"
  Delete "$INSTDIR\Kit\Mrvairserver_tlb.tlb"
  Delete "$INSTDIR\Kit\Mrvairserver_tlb.h"
  Delete "$INSTDIR\Kit\Mrvairserver_tlb.idl"
  Delete "$INSTDIR\Kit\Round.vbs"
  Delete "$INSTDIR\Kit\README.txt"
  RMDir "$INSTDIR\Kit"
  Delete "$INSTDIR\MRVINTER.DLL"
  Delete "$INSTDIR\mrvairserver.exe"
  Delete "$INSTDIR\mrvclient.exe"
  Delete "$INSTDIR\mrvcatalogue.exe"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when empty: a log file or a translation file the station put there stays with its folder.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINST_KEY}"
SectionEnd
