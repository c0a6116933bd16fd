@ECHO OFF
REM DEMORUN.BAT - the batch file that DEMO.BAT runs through BATRUN.
REM It writes where DEMO.BAT writes, DEMOLOG of its copy of the environment.
IF "%DEMOLOG%"=="" SET DEMOLOG=CON
ECHO    DEMORUN.BAT runs in a second command interpreter and sees>>%DEMOLOG%
ECHO    DEMOVAL=%DEMOVAL% in its copy of the environment.>>%DEMOLOG%
