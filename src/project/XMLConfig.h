// The module configuration document kind.
#pragma once

#include "foundation/XMLBase.h"

// A module's configuration file: a plain UTF-8 document indented by two spaces, without header attributes
// and without encryption.
class TXMLConfig : public TXMLBase {
    T_DECLARE_CLASS(TXMLConfig)
public:
    explicit TXMLConfig(TObject* owner);
    bool IsModuleConfigDocument() const override { return true; }
};

TXMLConfig* AsXMLConfig(TObject* object);

// The open and save dialogs of module configuration files; the save dialog asks nothing about
// overwriting.
TFileDialogRequest ConfigFileOpenDialog();
TFileDialogRequest ConfigFileSaveDialog();
