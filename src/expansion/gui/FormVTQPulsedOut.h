// "Edit Targets": the eight pulse output targets of a VTQ module.
#pragma once

#include "views/Form.h"

#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class TVTQConnection;

// TForm_VTQPulsedOut: shown modally by a check page of the configurator over that page's target texts.
class TForm_VTQPulsedOut : public TForm {
    Q_OBJECT
public:
    explicit TForm_VTQPulsedOut(QObject* owner);

    // Shows the targets in the display format; OK shows the edited ones in the texts and writes them to
    // holding registers 9-16. The modal result.
    int Execute(const QList<QLabel*>& targets, bool hex, TVTQConnection& connection);

    QList<QLineEdit*> Edits() const { return FEdits; }

private:
    void OKClick();

    QList<QLineEdit*> FEdits;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;
    QList<QLabel*> FTargets;
    bool FHex = false;
    TVTQConnection* FConnection = nullptr;
};
