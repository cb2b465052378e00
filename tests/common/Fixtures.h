#pragma once

#include <QString>

// The test fixtures, copied once per test process into a private folder: documents opened for
// writing hold an exclusive lock, so tests running side by side must not share the files.
QString FixturesFolder();
