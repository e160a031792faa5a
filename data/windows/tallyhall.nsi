; The Windows installer: the programs, the read-me and the example working directory; a ranking
; folder, filled with the example when it is empty; Start-menu shortcuts that start the windows in
; that folder; and, on request, a Task Scheduler task that ranks the folder every ten minutes.
; scripts/build-windows-packages.sh makes it from a staged install:
;   makensis -DVERSION=1.0.0 -DSTAGE=<cmake --install prefix> -DICON=<.ico> -DOUTFILE=<.exe> \
;            tallyhall.nsi
; Silent:  Tallyhall-<version>-setup.exe /S [/RANKING=folder] [/SCHEDULE=account] [/D=folder]
; (/D= last and unquoted, as NSIS wants it). The uninstaller takes /S as well.

Unicode true
Target amd64-unicode
RequestExecutionLevel admin
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include nsDialogs.nsh
!include WordFunc.nsh

!define TASK "Tallyhall ranking"
!define SETTINGS_KEY "Software\Tallyhall"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallyhall"
!define START_MENU "$SMPROGRAMS\Tallyhall"

Name "Tallyhall"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tallyhall"
InstallDirRegKey HKLM "${SETTINGS_KEY}" "ProgramFolder"
BrandingText "Tallyhall ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Tallyhall"
VIAddVersionKey /LANG=0 "FileDescription" "Tallyhall ${VERSION} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "The Tallyhall developers"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright 2026 The Tallyhall developers"

; The programs the build made: the console program always; the windows once they are built.
!macro EachWindowProgram MACRO
  !if /FileExists "${STAGE}\Tallyhall.exe"
    !insertmacro ${MACRO} Tallyhall
  !endif
  !if /FileExists "${STAGE}\Tallyset.exe"
    !insertmacro ${MACRO} Tallyset
  !endif
!macroend

Var RankingFolder
Var Schedule      ; 1: the task is registered (again), 0: none is wanted
Var TaskAccount
Var ScheduleBox
Var AccountBox

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_HEADER_TEXT "$(RankingHeader)"
!define MUI_PAGE_HEADER_SUBTEXT "$(RankingSubheader)"
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(RankingText)"
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "$(RankingLabel)"
!define MUI_DIRECTORYPAGE_VARIABLE $RankingFolder
!define MUI_PAGE_CUSTOMFUNCTION_SHOW RankingPageShow
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE RankingPageLeave
!insertmacro MUI_PAGE_DIRECTORY
Page custom SchedulePage SchedulePageLeave
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\$(ReadMeFile)"
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(UninstallKeeps)"
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString ReadMeFile ${LANG_ENGLISH} "README-en.txt"
LangString ReadMeFile ${LANG_RUSSIAN} "README-ru.txt"
; The folder on a line of its own: a static text may break a path wherever it likes.
LangString UninstallKeeps ${LANG_ENGLISH} "Tallyhall's programs, shortcuts and scheduled task will be removed. The ranking folder, with your settings, saves and pages, stays, and so does the output folder of the pages:$\r$\n$RankingFolder"
LangString UninstallKeeps ${LANG_RUSSIAN} "Будут удалены программы Tallyhall, ярлыки и задание планировщика. Папка рейтинга с вашими настройками, сохранениями и страницами остаётся, как и папка вывода страниц:$\r$\n$RankingFolder"
LangString RankingFolderShortcut ${LANG_ENGLISH} "Ranking folder"
LangString RankingFolderShortcut ${LANG_RUSSIAN} "Папка рейтинга"
LangString ReadMeShortcut ${LANG_ENGLISH} "Read me"
LangString ReadMeShortcut ${LANG_RUSSIAN} "Прочтите"
LangString UninstallShortcut ${LANG_ENGLISH} "Uninstall Tallyhall"
LangString UninstallShortcut ${LANG_RUSSIAN} "Удалить Tallyhall"
LangString RankingHeader ${LANG_ENGLISH} "Ranking folder"
LangString RankingHeader ${LANG_RUSSIAN} "Папка рейтинга"
LangString RankingSubheader ${LANG_ENGLISH} "Where the settings files and the pages live."
LangString RankingSubheader ${LANG_RUSSIAN} "Где лежат файлы настроек и страницы."
LangString RankingText ${LANG_ENGLISH} "The ranking folder holds setup.txt, the other settings files and the templates; the pages go to the output folder named in setup.txt. The programs started from the Start menu work in it. A new or empty folder gets the example, ready to run; a folder that holds anything is left as it is, and the uninstaller never removes it."
LangString RankingText ${LANG_RUSSIAN} "В папке рейтинга лежат setup.txt, остальные файлы настроек и шаблоны; страницы пишутся в папку вывода, названную в setup.txt. Программы из меню «Пуск» работают в ней. В новую или пустую папку копируется готовый к работе пример; папка, где что-то есть, остаётся как есть, и программа удаления её никогда не удаляет."
LangString RankingLabel ${LANG_ENGLISH} "Ranking folder"
LangString RankingLabel ${LANG_RUSSIAN} "Папка рейтинга"
LangString RankingInsidePrograms ${LANG_ENGLISH} "Choose a ranking folder outside the programs' folder $INSTDIR: the uninstaller removes that one."
LangString RankingInsidePrograms ${LANG_RUSSIAN} "Выберите папку рейтинга вне папки программ $INSTDIR: программа удаления удаляет её."
LangString RankingNotMade ${LANG_ENGLISH} "The ranking folder $RankingFolder could not be made; the programs are installed all the same."
LangString RankingNotMade ${LANG_RUSSIAN} "Не удалось создать папку рейтинга $RankingFolder; программы всё равно установлены."
LangString ScheduleHeader ${LANG_ENGLISH} "Ranking every ten minutes"
LangString ScheduleHeader ${LANG_RUSSIAN} "Рейтинг каждые десять минут"
LangString ScheduleSubheader ${LANG_ENGLISH} "A Task Scheduler task, if you want one."
LangString ScheduleSubheader ${LANG_RUSSIAN} "Задание планировщика, если оно нужно."
LangString ScheduleCheckbox ${LANG_ENGLISH} "Rank the ranking folder every 10 minutes"
LangString ScheduleCheckbox ${LANG_RUSSIAN} "Составлять рейтинг каждые 10 минут"
LangString AccountLabel ${LANG_ENGLISH} "Run as this account (a user, or SYSTEM):"
LangString AccountLabel ${LANG_RUSSIAN} "От имени учётной записи (пользователь или SYSTEM):"
LangString ScheduleText ${LANG_ENGLISH} "The Task Scheduler task $\"${TASK}$\" runs tallyhall-run -C $\"$RankingFolder$\" --log every 10 minutes as this account, whether it is logged on or not. No password is stored, so the run reaches this computer's disks only. The account must be allowed to write the output folder named in setup.txt, and tallyhall-run.log, the log of the runs, in the ranking folder. The pages take the decimal separator of this account's regional settings; SYSTEM takes those of the welcome screen (Region, Administrative, Copy settings)."
LangString ScheduleText ${LANG_RUSSIAN} "Задание планировщика «${TASK}» каждые 10 минут запускает tallyhall-run -C $\"$RankingFolder$\" --log от имени этой учётной записи, вошла она в систему или нет. Пароль не сохраняется, поэтому запуску доступны только диски этого компьютера. Учётной записи нужно право записи в папку вывода, названную в setup.txt, и в tallyhall-run.log, журнал запусков, в папке рейтинга. Десятичный разделитель на страницах берётся из региональных настроек этой учётной записи; у SYSTEM — из настроек экрана приветствия (Регион, Дополнительно, Копировать параметры)."
LangString NoAccount ${LANG_ENGLISH} "Name the account the ranking runs as."
LangString NoAccount ${LANG_RUSSIAN} "Укажите учётную запись, от имени которой запускается рейтинг."
LangString TaskFailed ${LANG_ENGLISH} "The Task Scheduler did not take the task $\"${TASK}$\" (schtasks exit status $0). Check the account's name; the programs are installed all the same."
LangString TaskFailed ${LANG_RUSSIAN} "Планировщик заданий не принял задание «${TASK}» (код завершения schtasks $0). Проверьте имя учётной записи; программы всё равно установлены."

Function .onInit
  ; What a former install chose, else a folder in the documents of whoever installs.
  ReadRegStr $RankingFolder HKLM "${SETTINGS_KEY}" "RankingFolder"
  ${If} $RankingFolder == ""
    StrCpy $RankingFolder "$DOCUMENTS\Tallyhall"
  ${EndIf}
  ReadRegStr $TaskAccount HKLM "${SETTINGS_KEY}" "TaskAccount"
  ${If} $TaskAccount == ""
    StrCpy $Schedule 0
    ReadEnvStr $TaskAccount USERNAME
  ${Else}
    StrCpy $Schedule 1
  ${EndIf}

  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/RANKING=" $1
  ${IfNot} ${Errors}
    StrCpy $RankingFolder $1
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/SCHEDULE=" $1
  ${IfNot} ${Errors}
    StrCpy $TaskAccount $1
    StrCpy $Schedule 1
  ${EndIf}
  ; A folder given with its trailing backslash; a drive's root keeps it.
  StrCpy $1 $RankingFolder 1 -1
  StrLen $2 $RankingFolder
  ${If} $1 == "\"
  ${AndIf} $2 > 3
    StrCpy $RankingFolder $RankingFolder -1
  ${EndIf}
  ${If} ${Silent}
    Call CheckRankingFolder
    ${If} ${Errors}
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

; Sets the error flag when the ranking folder lies in the programs' folder, which the uninstaller
; removes with everything in it.
; The uninstaller's first page names the ranking folder that stays.
Function un.onInit
  ReadRegStr $RankingFolder HKLM "${SETTINGS_KEY}" "RankingFolder"
FunctionEnd

Function CheckRankingFolder
  ClearErrors
  StrLen $0 $INSTDIR
  StrCpy $1 $RankingFolder $0
  StrCpy $2 $RankingFolder 1 $0
  ${If} $1 == $INSTDIR
  ${AndIf} $2 == ""
    SetErrors
  ${ElseIf} $1 == $INSTDIR
  ${AndIf} $2 == "\"
    SetErrors
  ${EndIf}
FunctionEnd

; The space a folder needs and has is the programs' folder's matter, shown on the page before.
Function RankingPageShow
  ShowWindow $mui.DirectoryPage.SpaceRequired ${SW_HIDE}
  ShowWindow $mui.DirectoryPage.SpaceAvailable ${SW_HIDE}
FunctionEnd

Function RankingPageLeave
  Call CheckRankingFolder
  ${If} ${Errors}
    MessageBox MB_ICONEXCLAMATION "$(RankingInsidePrograms)"
    Abort
  ${EndIf}
FunctionEnd

Function SchedulePage
  !insertmacro MUI_HEADER_TEXT "$(ScheduleHeader)" "$(ScheduleSubheader)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateCheckbox} 0 0 100% 12u "$(ScheduleCheckbox)"
  Pop $ScheduleBox
  ${If} $Schedule == 1
    ${NSD_Check} $ScheduleBox
  ${EndIf}
  ${NSD_CreateLabel} 0 20u 100% 10u "$(AccountLabel)"
  Pop $0
  ${NSD_CreateText} 0 32u 100% 12u $TaskAccount
  Pop $AccountBox
  ${NSD_CreateLabel} 0 52u 100% 100u "$(ScheduleText)"
  Pop $0
  nsDialogs::Show
FunctionEnd

Function SchedulePageLeave
  ${NSD_GetState} $ScheduleBox $0
  ${NSD_GetText} $AccountBox $TaskAccount
  ${If} $0 == ${BST_CHECKED}
    StrCpy $Schedule 1
    ${If} $TaskAccount == ""
      MessageBox MB_ICONEXCLAMATION "$(NoAccount)"
      Abort
    ${EndIf}
  ${Else}
    StrCpy $Schedule 0
  ${EndIf}
FunctionEnd

; Replaces the text on the stack by the same text as XML writes it.
Function XmlEscaped
  Exch $0
  ${WordReplace} $0 "&" "&amp;" "+" $0
  ${WordReplace} $0 "<" "&lt;" "+" $0
  ${WordReplace} $0 ">" "&gt;" "+" $0
  Exch $0
FunctionEnd

!macro InstallWindowProgram NAME
  File "${STAGE}\${NAME}.exe"
!macroend

; The window programs start in the ranking folder, where they find the settings files: a
; shortcut's working folder is the output path when it is made.
!macro WindowProgramShortcut NAME
  CreateShortcut "${START_MENU}\${NAME}.lnk" "$INSTDIR\${NAME}.exe"
!macroend

; A new or empty ranking folder gets the example working directory; one that holds anything is the
; operator's.
Function FillRankingFolder
  CreateDirectory "$RankingFolder"
  ${IfNot} ${FileExists} "$RankingFolder\*"
    MessageBox MB_ICONEXCLAMATION "$(RankingNotMade)" /SD IDOK
    SetErrorLevel 2
    Return
  ${EndIf}
  StrCpy $2 1
  FindFirst $0 $1 "$RankingFolder\*"
  ${DoWhile} $1 != ""
    ${If} $1 != "."
    ${AndIf} $1 != ".."
      StrCpy $2 0
      ${Break}
    ${EndIf}
    FindNext $0 $1
  ${Loop}
  FindClose $0
  ${If} $2 == 1
    SetOutPath "$RankingFolder"
    File /r "${STAGE}\examples\*"
    ; The example's output folder (the fifth line of its setup.txt) is empty, and File takes no
    ; empty folder.
    CreateDirectory "$RankingFolder\output"
  ${EndIf}
FunctionEnd

; Registers the task through schtasks and an XML definition: the command line alone can neither
; run a task as a user without a password nor keep a second run from starting while one runs.
Function RegisterTask
  InitPluginsDir
  Push "$INSTDIR\tallyhall-run.exe"
  Call XmlEscaped
  Pop $3
  ; A folder ending in a backslash (a drive's root) doubles it, or the command line would read \"
  ; as a quote.
  StrCpy $4 $RankingFolder
  StrCpy $0 $4 1 -1
  ${If} $0 == "\"
    StrCpy $4 "$4\"
  ${EndIf}
  Push $4
  Call XmlEscaped
  Pop $4
  Push $TaskAccount
  Call XmlEscaped
  Pop $5
  ; The system's own accounts are named by their well-known SIDs and need no logon type; any other
  ; account runs through a logon without a stored password (S4U).
  ${If} $TaskAccount == "SYSTEM"
  ${OrIf} $TaskAccount == "NT AUTHORITY\SYSTEM"
    StrCpy $5 "<UserId>S-1-5-18</UserId>"
  ${ElseIf} $TaskAccount == "LOCAL SERVICE"
  ${OrIf} $TaskAccount == "NT AUTHORITY\LOCAL SERVICE"
    StrCpy $5 "<UserId>S-1-5-19</UserId>"
  ${ElseIf} $TaskAccount == "NETWORK SERVICE"
  ${OrIf} $TaskAccount == "NT AUTHORITY\NETWORK SERVICE"
    StrCpy $5 "<UserId>S-1-5-20</UserId>"
  ${Else}
    StrCpy $5 "<UserId>$5</UserId>$\r$\n      <LogonType>S4U</LogonType>"
  ${EndIf}

  FileOpen $0 "$PLUGINSDIR\task.xml" w
  FileWriteWord $0 0xFEFF
  FileWriteUTF16LE $0 '<?xml version="1.0" encoding="UTF-16"?>$\r$\n'
  FileWriteUTF16LE $0 '<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">$\r$\n'
  FileWriteUTF16LE $0 '  <RegistrationInfo>$\r$\n'
  FileWriteUTF16LE $0 '    <Description>Tallyhall: ranks the folder every ten minutes.</Description>$\r$\n'
  FileWriteUTF16LE $0 '  </RegistrationInfo>$\r$\n'
  FileWriteUTF16LE $0 '  <Triggers>$\r$\n'
  FileWriteUTF16LE $0 '    <TimeTrigger>$\r$\n'
  FileWriteUTF16LE $0 '      <Enabled>true</Enabled>$\r$\n'
  FileWriteUTF16LE $0 '      <StartBoundary>2000-01-01T00:00:00</StartBoundary>$\r$\n'
  FileWriteUTF16LE $0 '      <Repetition>$\r$\n'
  FileWriteUTF16LE $0 '        <Interval>PT10M</Interval>$\r$\n'
  FileWriteUTF16LE $0 '      </Repetition>$\r$\n'
  FileWriteUTF16LE $0 '    </TimeTrigger>$\r$\n'
  FileWriteUTF16LE $0 '  </Triggers>$\r$\n'
  FileWriteUTF16LE $0 '  <Principals>$\r$\n'
  FileWriteUTF16LE $0 '    <Principal id="Ranker">$\r$\n'
  FileWriteUTF16LE $0 '      $5$\r$\n'
  FileWriteUTF16LE $0 '      <RunLevel>LeastPrivilege</RunLevel>$\r$\n'
  FileWriteUTF16LE $0 '    </Principal>$\r$\n'
  FileWriteUTF16LE $0 '  </Principals>$\r$\n'
  FileWriteUTF16LE $0 '  <Settings>$\r$\n'
  FileWriteUTF16LE $0 '    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>$\r$\n'
  FileWriteUTF16LE $0 '    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>$\r$\n'
  FileWriteUTF16LE $0 '    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>$\r$\n'
  FileWriteUTF16LE $0 '    <StartWhenAvailable>true</StartWhenAvailable>$\r$\n'
  FileWriteUTF16LE $0 '    <ExecutionTimeLimit>PT1H</ExecutionTimeLimit>$\r$\n'
  FileWriteUTF16LE $0 '    <Enabled>true</Enabled>$\r$\n'
  FileWriteUTF16LE $0 '  </Settings>$\r$\n'
  FileWriteUTF16LE $0 '  <Actions Context="Ranker">$\r$\n'
  FileWriteUTF16LE $0 '    <Exec>$\r$\n'
  FileWriteUTF16LE $0 '      <Command>"$3"</Command>$\r$\n'
  FileWriteUTF16LE $0 '      <Arguments>-C "$4" --log</Arguments>$\r$\n'
  FileWriteUTF16LE $0 '    </Exec>$\r$\n'
  FileWriteUTF16LE $0 '  </Actions>$\r$\n'
  FileWriteUTF16LE $0 '</Task>$\r$\n'
  FileClose $0

  nsExec::ExecToLog '"$SYSDIR\schtasks.exe" /Create /F /TN "${TASK}" /XML "$PLUGINSDIR\task.xml"'
  Pop $0
  ${If} $0 == 0
    WriteRegStr HKLM "${SETTINGS_KEY}" "TaskAccount" $TaskAccount
  ${Else}
    DeleteRegValue HKLM "${SETTINGS_KEY}" "TaskAccount"
    MessageBox MB_ICONEXCLAMATION "$(TaskFailed)" /SD IDOK
    SetErrorLevel 2
  ${EndIf}
FunctionEnd

Section "Tallyhall"
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\tallyhall-run.exe"
  !insertmacro EachWindowProgram InstallWindowProgram
  File "${STAGE}\README-en.txt"
  File "${STAGE}\README-ru.txt"
  SetOutPath "$INSTDIR\examples"
  File /r "${STAGE}\examples\*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${SETTINGS_KEY}" "ProgramFolder" "$INSTDIR"
  WriteRegStr HKLM "${SETTINGS_KEY}" "RankingFolder" "$RankingFolder"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tallyhall"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Tallyhall developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

  Call FillRankingFolder

  ; For every user of the machine, as the programs are.
  SetShellVarContext all
  CreateDirectory "${START_MENU}"
  SetOutPath "$RankingFolder"
  !insertmacro EachWindowProgram WindowProgramShortcut
  CreateShortcut "${START_MENU}\$(RankingFolderShortcut).lnk" "$RankingFolder"
  CreateShortcut "${START_MENU}\$(ReadMeShortcut).lnk" "$INSTDIR\$(ReadMeFile)"
  CreateShortcut "${START_MENU}\$(UninstallShortcut).lnk" "$INSTDIR\uninstall.exe"

  ${If} $Schedule == 1
    Call RegisterTask
  ${Else}
    ReadRegStr $0 HKLM "${SETTINGS_KEY}" "TaskAccount"
    ${If} $0 != ""
      nsExec::ExecToLog '"$SYSDIR\schtasks.exe" /Delete /F /TN "${TASK}"'
      Pop $0
      DeleteRegValue HKLM "${SETTINGS_KEY}" "TaskAccount"
    ${EndIf}
  ${EndIf}
SectionEnd

; Removes the programs, the shortcuts, the task and what the installer wrote in the registry. The
; ranking folder holds the operator's settings, saves and pages: it stays.
Section "Uninstall"
  nsExec::ExecToLog '"$SYSDIR\schtasks.exe" /Delete /F /TN "${TASK}"'
  Pop $0
  Delete "$INSTDIR\tallyhall-run.exe"
  Delete "$INSTDIR\Tallyhall.exe"
  Delete "$INSTDIR\Tallyset.exe"
  Delete "$INSTDIR\README-en.txt"
  Delete "$INSTDIR\README-ru.txt"
  Delete "$INSTDIR\README.txt"  ; an earlier release's
  RMDir /r "$INSTDIR\examples"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  SetShellVarContext all
  Delete "${START_MENU}\Tallyhall.lnk"
  Delete "${START_MENU}\Tallyset.lnk"
  ; In both languages: the install may have spoken the other one.
  Delete "${START_MENU}\Ranking folder.lnk"
  Delete "${START_MENU}\Read me.lnk"
  Delete "${START_MENU}\Uninstall Tallyhall.lnk"
  Delete "${START_MENU}\Папка рейтинга.lnk"
  Delete "${START_MENU}\Прочтите.lnk"
  Delete "${START_MENU}\Удалить Tallyhall.lnk"
  RMDir "${START_MENU}"

  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${SETTINGS_KEY}"
SectionEnd
