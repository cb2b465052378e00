// Recording views, a stand-in unit and a small project document for the I/O list and expansion-module tests.
#pragma once

#include "foundation/ViewInterface.h"
#include "foundation/XMLBase.h"
#include "objectmodel/BaseObject.h"

#include <QString>

#include <vector>

// A view that keeps every record it gets.
class TRecordingIOView : public TObject, public IConfigObjView {
public:
    TViewNotifyRoutine GetNotifyRoutine() override {
        return [this](TObject*, const TViewNotification& record) { Records.push_back(record); };
    }
    QString GetViewName() const override { return QStringLiteral("Recording"); }
    // The kinds received, in order.
    std::vector<int> Kinds() const {
        std::vector<int> kinds;
        for (const TViewNotification& record : Records)
            kinds.push_back(record.Kind);
        return kinds;
    }

    std::vector<TViewNotification> Records;
};

// The parent of the lists under test; keeps every record its handler gets.
class TIOTestParent : public TObjectBase {
    T_DECLARE_CLASS(TIOTestParent)
public:
    void HandleNotification(const TViewNotification& record, TObject*) override { Handled.push_back(record); }

    std::vector<TViewNotification> Handled;
};

// A plain document with the element "<DB><Unit/></DB>", written without indentation.
class TIOTestDocument : public TXMLBase {
public:
    TIOTestDocument() : TXMLBase(nullptr) {
        LoadFromText(QStringLiteral("<DB><Unit/></DB>"));
        SetIndent({});
    }
    TXmlNode Unit() const { return FindChildByName(DocumentElement(), QStringLiteral("Unit"), true, 0); }
    // The unit element's XML text.
    std::string UnitXml() const { return Unit().Xml().toStdString(); }
};
