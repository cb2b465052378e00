// Test support for the program's windows, shared by the GUI tests of every folder (library
// shell_test_support, include "shell/support/ShellTestSupport.h"):
// - TProgramSandbox (ProgramSandbox.h): a temporary folder with a copy of the data folder beside a
//   program file, XDG_CONFIG_HOME and a work folder; a scripted TUiServices (Ui) for file dialogs,
//   message boxes and prompts; Start() runs the program's start function and gives the main window;
//   SetDeveloperValue sets a value of the developer INI (the module ports).
// - WaitForProjectSaves, Utf16FileText (ProgramSandbox.h): the navigator writes a committed change in the
//   background; wait for it before reading a project file (Utf16FileText waits itself).
// - TNextModal and TModalWindow (ModalWindow.h): act on the next modal window, found by its objectName,
//   from inside its real modal loop: controls found by objectName, values set, buttons clicked. Forms
//   are named after their class without the "T" ("Form_ViewGenericEdit").
// - SaveScreenshot, IsOneFlatColour, TestArtifactsFolder (Screenshots.h): PNGs of windows for people.
// - TModalWatchdog (ModalWindow.h): rejects a modal window nobody answers, with a test failure.
// - RunMainWindowEvents, StartWithNewProject, ProjectChildNode, ChildNamed, ShowNodeFrame, ShowTableOfNode,
//   ButtonOf, TSaveCounter (MainWindowSteps.h): a user's steps in the main window.
// - MappingSteps.h: the "Mapping" and "Modbus TCP Mapping" dialogs' steps (TModbusMappingForm,
//   FirstValidRegister, MappingDialogRadioEntry, MappingDialogPickRegister).
// - CutCaptions, CutCaptionsBelow (TableCaptions.h): the column captions a table shows cut.
// - ModuleSteps.h: the load, program and connect dialogs against a module on 127.0.0.1
//   (TransferWithModule, ConnectToLocalModule, WaitWithEvents).
// Run the tests with QT_QPA_PLATFORM=offscreen (the test registration sets it).
#pragma once

#include "common/Printers.h"

#include "MainWindowSteps.h"
#include "ModalWindow.h"
#include "ProgramSandbox.h"
#include "Screenshots.h"
#include "TableCaptions.h"
