// Builds the encrypted body of a file from plain bytes, so that mutations reach what lies behind the
// cipher and the inflate step.
#pragma once

#include "foundation/KvAesUnt.h"

#include <QByteArray>

// The body as the program writes it: optionally deflated, then encrypted under the key.
QByteArray EncryptedBody(const QByteArray& plain, const TAESKey256& key, bool compressed);
