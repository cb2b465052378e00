#pragma once

#include <QString>

// The test fixtures, copied once per test process into a private folder: documents opened for
// writing hold an exclusive lock, so tests running side by side must not share the files.
QString FixturesFolder();

// Copies every file below source, sub-folders included, to the same place below target; false when a
// copy fails.
bool CopyFolder(const QString& source, const QString& target);
