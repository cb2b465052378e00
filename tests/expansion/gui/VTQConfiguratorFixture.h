// The program in a sandbox with a simulated VTQ module behind COM250, and its configurator window.
#pragma once

#include "expansion/support/PtyPair.h"
#include "expansion/support/SimulatedVtqModule.h"
#include "shell/support/ShellTestSupport.h"

#include "expansion/gui/FormVTQConfigure.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

class QTabWidget;

// A register write seen on the line: function 6 or 16, first register (from 1) and the words.
struct TRegisterWrite {
    int Register = 0;
    QList<std::uint16_t> Words;
};

class VTQConfiguratorTest : public testing::Test {
protected:
    static constexpr int kPort = 250;
    static constexpr std::uint8_t kAddress = 100;
    static constexpr std::uint16_t kSaveKey1 = 0x1234;
    static constexpr std::uint16_t kSaveKey2 = 0x4321;

    VTQConfiguratorTest();
    ~VTQConfiguratorTest() override;

    // The module on the line, then the program with the port mapped (unless withPort is false), its own
    // save keys and the factory pages as told.
    void Start(std::uint16_t moduleType, bool factoryPages = false, bool withPort = true);
    TForm_VTQConfigure& Form() const;
    // Opens the configurator from the main menu, runs the action in it and closes it.
    void FromMenu(const std::function<void(TModalWindow&)>& action);
    // The same through ShowConfigurator; its answer.
    bool Show(bool unrestricted, std::uint16_t expectedType,
              const std::function<void(TModalWindow&)>& action);
    // Chooses COM250 and connects.
    void Connect(TModalWindow& window) const;
    void ShowPage(TModalWindow& window, const QString& pageName) const;
    // The captions of the visible pages, in their order.
    QStringList VisiblePages() const;
    QString TextOf(TModalWindow& window, const QString& name) const;
    // Register writes that reach the register, in order.
    QList<TRegisterWrite> WritesTo(int reg) const;
    QStringList Informations() const;
    QStringList Errors() const;

    PtyPair Pty;
    std::unique_ptr<SimulatedVtqModule> Module;
    TProgramSandbox Sandbox;
};
