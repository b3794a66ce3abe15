#pragma once

#include <QString>
#include <QtGlobal>

namespace qv::os {

// The spill file: memory moved out to disk. It is private to the user, lies
// in `folder` and is gone once it is closed or the program ends in any way,
// a crash or a kill included; while it is open no other program opens it.
// Returns a handle, or -1 when the file cannot be made.
qintptr openSpill(const QString& folder);
// Writes or reads `size` bytes at offset `at`, all of them or it fails.
bool writeSpill(qintptr file, qint64 at, const void* data, qint64 size);
bool readSpill(qintptr file, qint64 at, void* data, qint64 size);
void closeSpill(qintptr file);

}  // namespace qv::os
