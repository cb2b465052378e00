// What the generic views do over the controls the view builder made, and the list queries of field frames.
#pragma once

#include "FrameView.h"
#include "definitions/FieldViewInterface.h"

#include <memory>

class TConfigObjListQuery;

// The values of the shown field frames and of the other visible controls that edit a field, in order.
TFieldValueArray CollectFieldFrameValues(const TWinControlArray& controls);
// Each frame refreshed with its updating flag set, each other field control refreshed.
void RefreshControls(const TWinControlArray& controls);
void LoadControls(const TWinControlArray& controls);
void RegisterControls(const TWinControlArray& controls);
void UpdateControlsVisibility(const TWinControlArray& controls);
// Each frame's visibility, carried to its tab when it sits on a tab sheet.
void UpdateSubFramesVisibility(const TWinControlArray& controls);
void SetFieldFramesOnChange(const TWinControlArray& controls, const TFieldChangeEvent& handler);

// A query over the list, ordered by the field and listing it; owned by the caller, its owner the frame.
std::unique_ptr<TConfigObjListQuery> CreateOrderedListQuery(TObject* owner, TObject* list,
                                                            const QString& fieldName);
// A query over the list that lists the fields.
std::unique_ptr<TConfigObjListQuery> CreateListQuery(TObject* owner, TObject* list,
                                                     const TStringArray& fieldNames);
// From the row on, the first row whose first field equals the text; the rows ascend, so the search ends
// with -1 at the first greater field. Rows without a field are skipped.
int FindRowByText(const TQueryViewBase* query, const QString& text, int firstRow);
// The same with the first field read as an integer.
int FindRowByInteger(const TQueryViewBase* query, int value, int firstRow);
