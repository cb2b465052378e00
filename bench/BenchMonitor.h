// The Monitor Communications window of the bench unit, shown and idle: no connection, no monitor start.
#pragma once

#include "BenchUnit.h"
#include "comms/gui/FormViewUnitMonitorComms.h"
#include "definitions/XMLRefUnitMonitorCommForm.h"
#include "definitions/XMLReferenceFrameView.h"

#include <QApplication>

#include <memory>

// Builds the monitor window on the bench's unit and returns it to the caller, painted and idle.
// The window is given the address of that unit, so destroy it before the bench. Without a matching
// frame view the monitor definition is null.
inline std::unique_ptr<TForm_ViewUnitMonitorComms> ShowBenchMonitorWindow(TBenchUnit& bench) {
    auto* frame = bench.ViewDefinitions().Definitions()->FindOrCreateByPath<TXMLReferenceUnitFrameView>(
        QStringLiteral(R"(Views[@ID="D8M"]/TVNView/UnitFrameView[@ID="Default"])"), true);
    std::unique_ptr<TForm_ViewUnitMonitorComms> window(
        TForm_View::BuildForObject<TForm_ViewUnitMonitorComms>(nullptr, &bench.Unit()));
    window->SetMonitorDefinition(frame ? AsXMLRefUnitMonitorCommForm(frame->MonitorComms()) : nullptr);
    // A day in milliseconds, 86,400,000, which still fits an int, so the delay cannot run out
    // during a benchmark.
    window->SetStartDelay(24 * 3600 * 1000);
    window->SetUpdating(false);
    window->show();
    QApplication::processEvents();
    return window;
}
