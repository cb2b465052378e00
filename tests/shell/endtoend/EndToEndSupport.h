// Small helpers of the end-to-end tests: events run, tree texts and a counter of project file saves.
#pragma once

#include "foundation/ViewInterface.h"
#include "foundation/ViewRegisterObject.h"
#include "project/XMLProject.h"

#include <QCoreApplication>
#include <QFile>
#include <QTreeWidgetItem>

// Counts the saves of one project file: the document's change records that leave it unmodified.
class TSaveCounter : public TObject, public IConfigObjView {
public:
    explicit TSaveCounter(TXMLProject& document) : FDocument(document) {
        FDocument.ViewRegister().ViewRegister(this);
    }
    ~TSaveCounter() override { FDocument.ViewRegister().ViewUnRegister(this); }
    TViewNotifyRoutine GetNotifyRoutine() override {
        return [this](TObject*, const TViewNotification& record) {
            if (record.Kind == vnValueChanged && !FDocument.Modified())
                ++Saves;
        };
    }
    QString GetViewName() const override { return QStringLiteral("SaveCounter"); }
    int Saves = 0;

private:
    TXMLProject& FDocument;
};

inline QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void RunEvents() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline QStringList ChildTexts(QTreeWidgetItem* node) {
    QStringList texts;
    for (int i = 0; node && i < node->childCount(); ++i)
        texts.append(node->child(i)->text(0));
    return texts;
}

// The child of the node with that text; nil when none.
inline QTreeWidgetItem* ChildNamed(QTreeWidgetItem* node, const QString& text) {
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(0) == text)
            return node->child(i);
    return nullptr;
}
