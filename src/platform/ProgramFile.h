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
