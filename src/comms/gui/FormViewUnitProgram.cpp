/*
 * Runs the load dialog in program mode and hooks every transfer method it offers here. Each
 * Transfer override lets the base class do the work and passes the result through Stored, which
 * records the programmed addresses and hands the same result back to the caller.
 */
#include "comms/gui/FormViewUnitProgram.h"

#include "comms/gui/FrameViewUnitConnection.h"

#include <QLabel>

T_DEFINE_FORM_VIEW_CLASS(TForm_ViewUnitProgram, TForm_ViewUnitLoad)

TForm_ViewUnitProgram::TForm_ViewUnitProgram() = default;

void TForm_ViewUnitProgram::CreateForObject(QObject* parent, TObject* object) {
    TForm_ViewUnitLoad::CreateForObject(parent, object);
    setObjectName(QStringLiteral("Form_ViewUnitProgram"));
    FrameConnection->Label_RadioGateway->setText(QStringLiteral("Local Module (Gateway IP Address)"));
    SetProgramMode(true);
    SetCaptionForMode();
}

// Mode and caption are set again because the base load runs first, so the dialog ends in program
// mode whatever that load left. The OK button is updated last, after the methods are restricted
// and the history is filled in.
void TForm_ViewUnitProgram::LoadFromObject() {
    TForm_ViewUnitLoad::LoadFromObject();
    SetProgramMode(true);
    SetCaptionForMode();
    RestrictMethods();
    InitFromHistory();
    UpdateOkButton();
}

bool TForm_ViewUnitProgram::Stored(bool transferred) {
    // A module transfer that merely started stores them once the module took the file.
    if (transferred && !TransferRunning())
        StoreProgrammedAddresses();
    return transferred;
}

bool TForm_ViewUnitProgram::TransferEthernet() {
    return Stored(TForm_ViewUnitLoad::TransferEthernet());
}

bool TForm_ViewUnitProgram::TransferUsbExternal() {
    return Stored(TForm_ViewUnitLoad::TransferUsbExternal());
}

bool TForm_ViewUnitProgram::TransferUsbBoot() {
    return Stored(TForm_ViewUnitLoad::TransferUsbBoot());
}

bool TForm_ViewUnitProgram::TransferConfigFile() {
    return Stored(TForm_ViewUnitLoad::TransferConfigFile());
}

bool TForm_ViewUnitProgram::TransferRadio() {
    return Stored(TForm_ViewUnitLoad::TransferRadio());
}
