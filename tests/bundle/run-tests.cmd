@echo off
rem Runs every test program of this bundle, *_tests.exe beside this script, one after the other, and
rem ends with the line "N passed, N failed, N skipped" and the log that holds every program's output.
rem Exit status 1 when any test failed. Needs nothing but cmd.exe: unpack the bundle anywhere and run
rem this script from a command prompt there.
setlocal
set "bundle=%~dp0"
set "log=%bundle%run-tests.log"
set "output=%bundle%run-tests.out"
set /a passed=0, failed=0, skipped=0
if exist "%log%" del "%log%"
pushd "%bundle%"
for %%t in (*_tests.exe) do call :run "%%t"
popd
if exist "%output%" del "%output%"
echo.
echo %passed% passed, %failed% failed, %skipped% skipped
echo Log: "%log%"
if %failed% gtr 0 exit /b 1
exit /b 0

rem Runs one program, adds its counts from the last lines GoogleTest prints, and its output to the log.
rem Only those lines are read: a failure's message may hold quotes and signs that cmd would take in.
rem The system's own find, never one that the folder or PATH may hold.
:run
echo Running %~1 ...
"%bundle%%~1" > "%output%" 2>&1
set status=%errorlevel%
set /a programPassed=0, programFailed=0, programSkipped=0
set summary=
for /f "tokens=1-5" %%a in ('%SystemRoot%\System32\find.exe "[  " ^< "%output%"') do (
  if "%%b %%c"=="PASSED ]" set /a programPassed=%%d
  if "%%b %%c"=="PASSED ]" set summary=1
  if "%%b %%c %%e"=="FAILED ] test," set /a programFailed=%%d
  if "%%b %%c %%e"=="FAILED ] tests," set /a programFailed=%%d
  if "%%b %%c %%e"=="SKIPPED ] test," set /a programSkipped=%%d
  if "%%b %%c %%e"=="SKIPPED ] tests," set /a programSkipped=%%d
)
rem A program that ended without its summary, or with a failure it did not count, crashed: one failure.
if not defined summary set /a programFailed+=1
if defined summary if not "%status%"=="0" if %programFailed%==0 set /a programFailed=1
set /a passed+=programPassed, failed+=programFailed, skipped+=programSkipped
if %programFailed%==0 (set verdict=ok) else (set verdict=FAILED)
echo %verdict%: %~1: %programPassed% passed, %programFailed% failed, %programSkipped% skipped, exit status %status%
>> "%log%" echo ==== %~1: %programPassed% passed, %programFailed% failed, %programSkipped% skipped, exit status %status%
type "%output%" >> "%log%"
exit /b 0
