@ECHO OFF
REM DEMO.BAT - the four BATTOOLS at work, one step after the other.
REM   DEMO        shows every step on the screen and waits for a key after
REM               each part, unless the variable NOPAUSE is set
REM   DEMO FILE   appends what each step shows to FILE instead, never waits;
REM               the screen then shows only what the tools write to standard
REM               error, each time after a line of the demo's own, and at the
REM               end where the log went
REM Run it from the folder that holds it and DEMORUN.BAT, with the four
REM programs in that folder or on the PATH.
IF NOT EXIST DEMORUN.BAT GOTO NOTHERE
SET DEMOLOG=%1
IF "%1"=="" SET DEMOLOG=CON
REM The lines that say on the screen what a log leaves there.
SET DEMOSAY=ECHO
IF "%1"=="" SET DEMOSAY=REM
SET DEMOWAIT=
IF "%1"=="" IF "%NOPAUSE%"=="" SET DEMOWAIT=1
REM Each pause is jumped over, not written under IF: the web page's DOSBox
REM engine stops for good at a PAUSE that an IF runs.
ECHO BATTOOLS @VERSION@ demo>>%DEMOLOG%
%DEMOSAY% DEMO: its lines go to %DEMOLOG%, the messages of the tools come here.

ECHO.>>%DEMOLOG%
ECHO == HWPROBE: six facts, each read by IF ERRORLEVEL>>%DEMOLOG%
HWPROBE A
SET DEMOVAL=could not be determined
IF ERRORLEVEL 1 SET DEMOVAL=MDA
IF ERRORLEVEL 2 SET DEMOVAL=CGA
IF ERRORLEVEL 3 SET DEMOVAL=EGA
IF ERRORLEVEL 4 SET DEMOVAL=VGA
IF ERRORLEVEL 5 SET DEMOVAL=MCGA
IF ERRORLEVEL 6 SET DEMOVAL=Hercules
IF ERRORLEVEL 7 SET DEMOVAL=could not be determined
ECHO    HWPROBE A  adapter        %DEMOVAL%>>%DEMOLOG%
HWPROBE D
SET DEMOVAL=could not be determined
IF ERRORLEVEL 1 SET DEMOVAL=monochrome
IF ERRORLEVEL 2 SET DEMOVAL=colour
IF ERRORLEVEL 3 SET DEMOVAL=enhanced colour
IF ERRORLEVEL 4 SET DEMOVAL=analog monochrome
IF ERRORLEVEL 5 SET DEMOVAL=analog colour
IF ERRORLEVEL 6 SET DEMOVAL=analog, both
IF ERRORLEVEL 7 SET DEMOVAL=could not be determined
ECHO    HWPROBE D  display        %DEMOVAL%>>%DEMOLOG%
HWPROBE V
SET DEMOVAL=could not be determined
IF ERRORLEVEL 1 SET DEMOVAL=16 KB
IF ERRORLEVEL 2 SET DEMOVAL=32 KB
IF ERRORLEVEL 3 SET DEMOVAL=64 KB
IF ERRORLEVEL 4 SET DEMOVAL=128 KB
IF ERRORLEVEL 5 SET DEMOVAL=256 KB
IF ERRORLEVEL 6 SET DEMOVAL=512 KB
IF ERRORLEVEL 7 SET DEMOVAL=could not be determined
ECHO    HWPROBE V  video memory   %DEMOVAL%>>%DEMOLOG%
HWPROBE S
SET DEMOVAL=could not be determined
IF ERRORLEVEL 1 SET DEMOVAL=256 KB
IF ERRORLEVEL 2 SET DEMOVAL=512 KB
IF ERRORLEVEL 3 SET DEMOVAL=640 KB
IF ERRORLEVEL 4 SET DEMOVAL=more than 640 KB
IF ERRORLEVEL 5 SET DEMOVAL=could not be determined
ECHO    HWPROBE S  memory         %DEMOVAL%>>%DEMOLOG%
HWPROBE M
SET DEMOVAL=could not be determined
IF ERRORLEVEL 1 SET DEMOVAL=driver present
IF ERRORLEVEL 2 SET DEMOVAL=no driver
IF ERRORLEVEL 3 SET DEMOVAL=could not be determined
ECHO    HWPROBE M  mouse          %DEMOVAL%>>%DEMOLOG%
HWPROBE C
SET DEMOVAL=could not be determined
IF ERRORLEVEL 1 SET DEMOVAL=A:
IF ERRORLEVEL 2 SET DEMOVAL=B:
IF ERRORLEVEL 3 SET DEMOVAL=C:
IF ERRORLEVEL 4 SET DEMOVAL=D:
IF ERRORLEVEL 5 SET DEMOVAL=E:
IF ERRORLEVEL 6 SET DEMOVAL=F:
IF ERRORLEVEL 7 SET DEMOVAL=G:
IF ERRORLEVEL 8 SET DEMOVAL=H:
IF ERRORLEVEL 9 SET DEMOVAL=I:
IF ERRORLEVEL 10 SET DEMOVAL=J:
IF ERRORLEVEL 11 SET DEMOVAL=K:
IF ERRORLEVEL 12 SET DEMOVAL=L:
IF ERRORLEVEL 13 SET DEMOVAL=M:
IF ERRORLEVEL 14 SET DEMOVAL=N:
IF ERRORLEVEL 15 SET DEMOVAL=O:
IF ERRORLEVEL 16 SET DEMOVAL=P:
IF ERRORLEVEL 17 SET DEMOVAL=Q:
IF ERRORLEVEL 18 SET DEMOVAL=R:
IF ERRORLEVEL 19 SET DEMOVAL=S:
IF ERRORLEVEL 20 SET DEMOVAL=T:
IF ERRORLEVEL 21 SET DEMOVAL=U:
IF ERRORLEVEL 22 SET DEMOVAL=V:
IF ERRORLEVEL 23 SET DEMOVAL=W:
IF ERRORLEVEL 24 SET DEMOVAL=X:
IF ERRORLEVEL 25 SET DEMOVAL=Y:
IF ERRORLEVEL 26 SET DEMOVAL=Z:
IF ERRORLEVEL 27 SET DEMOVAL=could not be determined
ECHO    HWPROBE C  COMSPEC drive  %DEMOVAL%>>%DEMOLOG%
IF NOT "%DEMOWAIT%"=="1" GOTO WAITED1
PAUSE
:WAITED1
ECHO    HWPROBE ? prints its help screen and a report of all six:>>%DEMOLOG%
HWPROBE ?>>%DEMOLOG%
IF NOT "%DEMOWAIT%"=="1" GOTO WAITED2
PAUSE
:WAITED2

ECHO == DIRMARK: the current drive and directory into DRV and CWD>>%DEMOLOG%
SET DEMODRV=
REM DEMOVAL is set again before each use: its room in the environment is
REM left to DRV and CWD (a second command interpreter may have little).
SET DEMOVAL=
%DEMOSAY% DEMO: DIRMARK writes its banner and messages to the screen:
DIRMARK
IF ERRORLEVEL 4 GOTO MARKSTART
IF ERRORLEVEL 3 GOTO MARKDIR
IF ERRORLEVEL 2 GOTO MARKNONE
IF ERRORLEVEL 1 GOTO MARKROOM
ECHO    DIRMARK stored DRV=%DRV% and CWD=%CWD%>>%DEMOLOG%
SET DEMODRV=%DRV%
SET DEMOCWD=%CWD%
CD \
CD %CWD%
ECHO    After CD \ the demo came back with CD %CWD% to:>>%DEMOLOG%
CD>>%DEMOLOG%
GOTO MARKED
:MARKSTART
ECHO    DIRMARK could not start.>>%DEMOLOG%
GOTO MARKED
:MARKDIR
ECHO    DIRMARK could not read the current directory.>>%DEMOLOG%
GOTO MARKED
:MARKNONE
ECHO    DIRMARK ended with 2: this command interpreter gives it no>>%DEMOLOG%
ECHO    environment block to write into.>>%DEMOLOG%
GOTO MARKED
:MARKROOM
ECHO    DIRMARK ended with 1: no room in the environment.>>%DEMOLOG%
:MARKED
IF NOT "%DEMOWAIT%"=="1" GOTO WAITED3
PAUSE
:WAITED3

ECHO.>>%DEMOLOG%
ECHO == TOPDISK: the last drive becomes the current drive>>%DEMOLOG%
IF "%DEMODRV%"=="" GOTO TOPSKIP
TOPDISK>>%DEMOLOG%
SET DRV=
%DEMOSAY% DEMO: DIRMARK again, on the drive that TOPDISK left current:
REM C:DIRMARK, with the drive DIRMARK noted, runs the DIRMARK in the current
REM directory of that drive, which TOPDISK does not change; where none is
REM there, the PATH finds it. Jumped to, not run under IF, as the pauses are.
IF NOT EXIST %DEMODRV%DIRMARK.COM GOTO MARKPATH
%DEMODRV%DIRMARK
GOTO MARKAGAIN
:MARKPATH
DIRMARK
:MARKAGAIN
%DEMODRV%
CD %DEMOCWD%
ECHO    TOPDISK left %DRV% current, as DIRMARK noted there.>>%DEMOLOG%
REM No apostrophe in what ECHO shows: FreeCOM 0.82 drops such a line.
ECHO    With DRV and CWD of the first DIRMARK the demo came back to:>>%DEMOLOG%
CD>>%DEMOLOG%
SET DRV=%DEMODRV%
SET CWD=%DEMOCWD%
GOTO TOPDONE
:TOPSKIP
ECHO    Skipped: without DRV and CWD the demo could not come back.>>%DEMOLOG%
:TOPDONE
SET DEMODRV=
SET DEMOCWD=
IF NOT "%DEMOWAIT%"=="1" GOTO WAITED4
PAUSE
:WAITED4

ECHO.>>%DEMOLOG%
ECHO == BATRUN: DEMORUN.BAT in a second command interpreter>>%DEMOLOG%
SET DEMOVAL=set by DEMO.BAT
REM DEMORUN.BAT appends to DEMOLOG itself: a command interpreter whose own
REM output is redirected may lose what its ECHO writes (FreeCOM does).
BATRUN %COMSPEC% DEMORUN.BAT
IF ERRORLEVEL 1 GOTO RUNFAIL
ECHO    DEMO.BAT goes on: BATRUN ended with exit status 0.>>%DEMOLOG%
GOTO RUNMISS
:RUNFAIL
ECHO    BATRUN could not start %COMSPEC%.>>%DEMOLOG%
:RUNMISS
%DEMOSAY% DEMO: BATRUN on a program that is not there, on purpose:
BATRUN NOSUCH.COM DEMORUN.BAT>>%DEMOLOG%
SET DEMOVAL=another status
IF ERRORLEVEL 2 SET DEMOVAL=2, file not found
IF ERRORLEVEL 3 SET DEMOVAL=another status
ECHO    BATRUN NOSUCH.COM DEMORUN.BAT ended with %DEMOVAL%.>>%DEMOLOG%
ECHO    BATRUN with one word prints its usage:>>%DEMOLOG%
BATRUN DEMORUN.BAT>>%DEMOLOG%

ECHO.>>%DEMOLOG%
ECHO End of the demo.>>%DEMOLOG%
IF "%1"=="" GOTO LOGGED
ECHO DEMO: done; the log was written to %DEMOLOG%, from this folder:
CD
:LOGGED
SET DEMOVAL=
SET DEMOLOG=
SET DEMOSAY=
SET DEMOWAIT=
GOTO END
:NOTHERE
ECHO Run DEMO from the folder that holds DEMO.BAT and DEMORUN.BAT.
:END
