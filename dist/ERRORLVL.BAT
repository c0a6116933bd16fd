@ECHO OFF
REM ERRORLVL.BAT - runs a command, then shows the exit status it ended with,
REM for a command interpreter that has no %ERRORLEVEL%: DOSBox's and
REM DOSBox-X's have none (FreeDOS's FreeCOM has one).
REM   ERRORLVL HWPROBE A      shows "HWPROBE A ended with exit status 4"
REM   ERRORLVL CALL NAME.BAT  for a batch file
IF "%1"=="" GOTO USAGE
IF "%1"=="/?" GOTO USAGE
SET ELCMD=%1
:WORD
SHIFT
IF "%1"=="" GOTO RUN
SET ELCMD=%ELCMD% %1
GOTO WORD
:RUN
%ELCMD%
REM IF ERRORLEVEL n asks whether the status is n or more: the hundreds
REM first, then the tens under them, then the units. SET leaves the
REM status alone. DOSBox keeps only the low byte of n (260 means 4), so
REM nothing above 255 is asked.
SET ELH=0
IF ERRORLEVEL 100 SET ELH=1
IF ERRORLEVEL 200 SET ELH=2
SET ELT=0
IF ERRORLEVEL %ELH%10 SET ELT=1
IF ERRORLEVEL %ELH%20 SET ELT=2
IF ERRORLEVEL %ELH%30 SET ELT=3
IF ERRORLEVEL %ELH%40 SET ELT=4
IF ERRORLEVEL %ELH%50 SET ELT=5
IF %ELH%==2 GOTO UNITS
IF ERRORLEVEL %ELH%60 SET ELT=6
IF ERRORLEVEL %ELH%70 SET ELT=7
IF ERRORLEVEL %ELH%80 SET ELT=8
IF ERRORLEVEL %ELH%90 SET ELT=9
:UNITS
SET ELU=0
IF ERRORLEVEL %ELH%%ELT%1 SET ELU=1
IF ERRORLEVEL %ELH%%ELT%2 SET ELU=2
IF ERRORLEVEL %ELH%%ELT%3 SET ELU=3
IF ERRORLEVEL %ELH%%ELT%4 SET ELU=4
IF ERRORLEVEL %ELH%%ELT%5 SET ELU=5
IF %ELH%%ELT%==25 GOTO SHOW
IF ERRORLEVEL %ELH%%ELT%6 SET ELU=6
IF ERRORLEVEL %ELH%%ELT%7 SET ELU=7
IF ERRORLEVEL %ELH%%ELT%8 SET ELU=8
IF ERRORLEVEL %ELH%%ELT%9 SET ELU=9
:SHOW
REM Without the leading zeros: 4, not 004.
SET ELN=%ELH%%ELT%%ELU%
IF %ELH%==0 SET ELN=%ELT%%ELU%
IF %ELH%%ELT%==00 SET ELN=%ELU%
ECHO %ELCMD% ended with exit status %ELN%
SET ELCMD=
SET ELH=
SET ELT=
SET ELU=
SET ELN=
GOTO END
:USAGE
ECHO Runs a command, then shows the exit status it ended with:
ECHO   ERRORLVL command [arguments]
ECHO   ERRORLVL CALL name.BAT [arguments]   (for a batch file)
:END
