@echo off
rem CALL ERRLVL.BAT NAME, straight after a program, appends "NAME status" to STATUS.TXT.
rem The shell can only ask whether the status is at least n, so rather than 255 tests we find
rem the hundreds digit, then the tens under it, then the units: exact for 0..255, with three
rem digits always written. SET and ECHO leave the status alone; that is what makes this work.
rem DOSBox keeps only the low byte of the number after ERRORLEVEL (260 means 4), so the
rem chains stop before they would ask about anything above 255.
set H=0
if errorlevel 100 set H=1
if errorlevel 200 set H=2
set T=0
if errorlevel %H%10 set T=1
if errorlevel %H%20 set T=2
if errorlevel %H%30 set T=3
if errorlevel %H%40 set T=4
if errorlevel %H%50 set T=5
if %H%==2 goto units
if errorlevel %H%60 set T=6
if errorlevel %H%70 set T=7
if errorlevel %H%80 set T=8
if errorlevel %H%90 set T=9
:units
set U=0
if errorlevel %H%%T%1 set U=1
if errorlevel %H%%T%2 set U=2
if errorlevel %H%%T%3 set U=3
if errorlevel %H%%T%4 set U=4
if errorlevel %H%%T%5 set U=5
if %H%%T%==25 goto write
if errorlevel %H%%T%6 set U=6
if errorlevel %H%%T%7 set U=7
if errorlevel %H%%T%8 set U=8
if errorlevel %H%%T%9 set U=9
:write
echo %1 %H%%T%%U%>>STATUS.TXT
set H=
set T=
set U=
