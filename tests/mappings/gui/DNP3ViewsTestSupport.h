// The program in a sandbox with a new project holding one D8M unit "U" whose DNP3 nodes the tests select
// as a user does.
#pragma once

#include "shell/support/ShellTestSupport.h"

#include "mappings/DNP3Objects.h"
#include "project/UnitClassD8.h"

#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

class Dnp3Views : public testing::Test {
protected:
    void SetUp() override;

    TForm_Main& Main() const;
    TDNP3Outstation& Outstation() const;
    // Selects the node that the texts name below the unit's node, as a click does; the visible frame of
    // class T it shows, nil (and a test failure) when none.
    template <class T> T* Show(const QStringList& path) {
        if (!SelectNode(path))
            return nullptr;
        for (T* frame : ViewArea().template findChildren<T*>())
            if (frame->isVisible())
                return frame;
        ADD_FAILURE() << "no frame shows for " << path.join('/').toStdString();
        return nullptr;
    }
    // The module file of the unit at format 259.
    QString ModuleFile() const;
    // The texts the XPath selects in the module file's group "DNP3".
    QStringList ModuleTexts(const QString& path) const;

    TProgramSandbox Sandbox;
    TUnitD8M* Unit = nullptr;

private:
    bool SelectNode(const QStringList& path);
    QWidget& ViewArea() const;
};
