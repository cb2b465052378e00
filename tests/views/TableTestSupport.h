// A list of records, inline grid and table-manager definitions and small row items for the table tests.
#pragma once

#include "definitions/ModelRegistrations.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceFrameView.h"
#include "objectmodel/BaseObject.h"
#include "objectmodel/FieldDynamic.h"
#include "platform/ScriptedUiServices.h"
#include "views/FormView.h"
#include "views/ListViewItemObject.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

// A data row whose cells are its texts (field id n = text n); a heading row when made with Heading set.
class TRowProbe : public TListViewItem {
    T_DECLARE_CLASS(TRowProbe)
public:
    void InitItem() override { SetHeading(MakeHeading); }
    QString GetCellText(int, int fieldId) override { return Texts.value(fieldId); }
    QString GetColumnTitle(int fieldId, int) override { return Texts.value(fieldId); }
    void CellEdited(QObject* editor, int gridRow, int column, int line) override;
    void EditCell(QWidget* grid, int gridRow, const TDisplayProperties& properties, int column,
                  int fieldId) override;

    // Builds a row with the texts.
    static std::unique_ptr<TRowProbe> Make(const QStringList& texts, bool heading = false);

    static inline bool MakeHeading = false;
    QStringList Texts;
    // The text or value of each live change an editor reported.
    QStringList Edited;
    // The cells EditCell was asked for, "row,column".
    QStringList EditedCells;
    QWidget* LastEditor = nullptr;
};

// A form that adds one record to its list (its container) when shown, and closes with OK.
class TForm_ViewAddOne : public TForm_View {
    T_DECLARE_CLASS(TForm_ViewAddOne)
public:
    static inline QString NextName = QStringLiteral("Added");

protected:
    void showEvent(QShowEvent* event) override;
};

// The model registrations, the view framework's classes and TForm_ViewAddOne, and a record list "Rows" of
// the object "Owner" with the Boolean fields IsDefault and Locked.
class TableTest : public testing::Test {
protected:
    TableTest();
    ~TableTest() override;

    // A record appended without notification.
    TObjectBase* Put(const QString& name, bool isDefault = false, bool locked = false);
    // The names of the list's records in order.
    QStringList Names() const;
    template <class T = TXMLReferenceFrameView> T* View(const QString& element, const QString& id) {
        return FApp->Definitions()->FindOrCreateByPath<T>(QStringLiteral("%1[@ID=\"%2\"]").arg(element, id),
                                                          true);
    }

    TModelRegistrations FRegistrations;
    TScriptedUiServices Ui;
    TUiServicesScope UiScope{Ui};
    std::unique_ptr<TXMLApp> FApp;
    std::unique_ptr<TObjectBase> FOwner;
    TObjectListBase* FRows = nullptr;
};
