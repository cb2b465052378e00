// Small helpers of the end-to-end tests: events run, tree texts and a counter of project file saves.
#pragma once

#include "foundation/ViewInterface.h"
#include "foundation/ViewRegisterObject.h"
#include "project/XMLProject.h"
#include "shell/gui/FormMain.h"
#include "shell/gui/FrameViewConfigNavigator.h"
#include "shell/support/ShellTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QScrollArea>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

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
    RunMainWindowEvents();
}

inline QStringList ChildTexts(QTreeWidgetItem* node) {
    QStringList texts;
    for (int i = 0; node && i < node->childCount(); ++i)
        texts.append(node->child(i)->text(0));
    return texts;
}

// Starts the program at 1024 x 700, shown, and makes a new project of the first country saved as the file;
// the main window, nil (and a test failure) when the program did not start.
inline TForm_Main* StartWithNewProject(TProgramSandbox& sandbox, const QString& path) {
    EXPECT_TRUE(sandbox.Ready());
    TForm_Main* main = sandbox.Ready() ? sandbox.Start() : nullptr;
    if (!main)
        return nullptr;
    main->resize(1024, 700);
    main->show();
    RunEvents();
    EXPECT_TRUE(NewProjectWithFirstCountry(*main, sandbox.Ui, path));
    return main;
}

// The child of the node with that text; nil when none.
inline QTreeWidgetItem* ChildNamed(QTreeWidgetItem* node, const QString& text) {
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(0) == text)
            return node->child(i);
    return nullptr;
}

// Selects the node as a click would; the visible frame of that class it shows, nil (and a test failure)
// when none shows.
template <class T> T* ShowNodeFrame(TForm_Main& main, QTreeWidgetItem* node) {
    EXPECT_NE(node, nullptr);
    if (!node)
        return nullptr;
    main.Navigator()->TreeView->setCurrentItem(node);
    RunEvents();
    for (auto* frame : main.ScrollBox_View->findChildren<T*>())
        if (frame->isVisible())
            return frame;
    ADD_FAILURE() << "no such frame shows for " << node->text(0).toStdString();
    return nullptr;
}
