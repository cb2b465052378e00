// The AES key derived from a project password.
#pragma once

#include "KvAesUnt.h"

#include <QByteArray>
#include <QString>

// The 16-byte AES key of a project password. The key base and the mask are fixed for the program:
// a project saved with a password opens only where both are the same. Changing either makes every
// password-protected project unreadable. They are the defaults of the settings that replace them.
inline constexpr TAESKey128 kPasswordKeyBase = {0xA1, 0x1D, 0x30, 0x23, 0x67, 0x9B, 0x2D, 0x6E,
                                                0x20, 0xF5, 0xE4, 0xA3, 0x98, 0x2B, 0x83, 0x24};
inline constexpr TAESKey128 kPasswordKeyMask = {0x34, 0xB2, 0xC9, 0x3E, 0x0E, 0xDA, 0x2C, 0x92,
                                                0xE1, 0x88, 0x8F, 0xD7, 0xDE, 0x45, 0xF2, 0x94};

// Per UTF-16 unit: its high byte when the unit is above 255, then its low byte.
QByteArray PasswordToKeyBytes(const QString& password);
// As long as the longer array: the XOR over the common length, then the rest of the longer one.
QByteArray XorBytes(const QByteArray& a, const QByteArray& b);
// The base with byte i of the bytes XORed into position i mod 16.
TAESKey128 XorFoldInto16(const TAESKey128& base, const QByteArray& bytes);
// AES-128-CBC (zero IV, last block zero-filled) of the bytes under the key.
QByteArray EncryptPasswordHalves(const TAESKey128& key, const QByteArray& bytes);

// The password's bytes split in two (first half rounded up, at most 16 bytes); the first folded into the
// key base, the second XORed with the mask and encrypted under that; the key is the first cipher block.
TAESKey128 DeriveAESKeyFromPassword(const QString& password, const TAESKey128& keyBase,
                                    const TAESKey128& mask);
// With the key base and mask of the loaded settings, else with the built-in defaults.
TAESKey128 DeriveAESKeyFromPassword(const QString& password);
