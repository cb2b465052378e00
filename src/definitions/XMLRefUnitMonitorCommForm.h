// The definition of a unit's monitor communications window.
#pragma once

#include "XMLReferenceFrameView.h"

// "MonitorComms" of a unit frame view: a form view whose "Type" names the window class; its field views
// give the window what it reads of the unit ("NetworkSystemAddress").
class TXMLRefUnitMonitorCommForm : public TXMLReferenceFormView {
    T_DECLARE_CLASS(TXMLRefUnitMonitorCommForm)
public:
    using TXMLReferenceFormView::TXMLReferenceFormView;
};

TXMLRefUnitMonitorCommForm* AsXMLRefUnitMonitorCommForm(TObject* object);
