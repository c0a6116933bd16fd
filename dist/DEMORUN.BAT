@ECHO OFF
REM DEMORUN.BAT - the batch file that DEMO.BAT runs through BATRUN.
ECHO    DEMORUN.BAT runs in a second command interpreter and sees
ECHO    DEMOVAL=%DEMOVAL% in its copy of the environment.
