// The running program's file and the names of the files beside it.
#pragma once

#include <QString>

// The running program's file, from which the files beside it are named.
QString ProgramFilePath();
// Replaces the program file for the files beside it (tests, build tools); empty restores the real one.
void SetProgramFilePath(const QString& path);
// The program's folder, ending in "/".
QString ProgramFolder();
// The program file's name without its extension ("Tessora").
QString ProgramBaseName();

// The path itself when that file exists, else a file of the folder whose name differs only in letter
// case, else the path unchanged.
QString MatchFileNameCase(const QString& path);
// The file beside the program named after it with the ending (".bin", ".INI", "O.XML"), in either letter
// case.
QString AppFilePath(const QString& ending);
