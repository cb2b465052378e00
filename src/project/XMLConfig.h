// The module configuration document kind.
#pragma once

#include "foundation/XMLBase.h"

// A module's configuration file: a plain UTF-8 document indented by two spaces, without header attributes
// and without encryption.
class TXMLConfig : public TXMLBase {
    T_DECLARE_CLASS(TXMLConfig)
public:
    // Far above any module's file: a larger file is refused before it is read.
    static constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;

    explicit TXMLConfig(TObject* owner);
    bool IsModuleConfigDocument() const override { return true; }
    // A file over MaxFileBytes is refused unread; a file that does not parse is named with the reason.
    void Load() override;
};

TXMLConfig* AsXMLConfig(TObject* object);

// The open and save dialogs of module configuration files; the save dialog asks nothing about
// overwriting.
TFileDialogRequest ConfigFileOpenDialog();
TFileDialogRequest ConfigFileSaveDialog();
