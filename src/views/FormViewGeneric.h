// The generic dialog whose whole content comes from its view definition: TForm_ViewGeneric.
#pragma once

#include "FormViewCustom.h"

// A dialog that builds its field frames from its definition and lays them out below each other. It edits
// one object (build mode 0), several objects (1) or a new item for its list (2); its caption tells
// " (New)" from " (Edit)". Every field frame's change calls AllFieldsValid.
class TForm_ViewGeneric : public TForm_ViewCustom {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewGeneric)
public:
    TForm_ViewGeneric();
    // The field controls and sub-frames go before the form.
    ~TForm_ViewGeneric() override;

    // ---- virtual operation added here ----
    // The visibility of the top-level controls from their selectors, then the stacking again.
    virtual void ReLayout();

    // ---- overrides ----
    void BuildFromDefinition() override;
    // The dialog is laid out with scaled distances already.
    void RescaleOnShow() override {}
    // True unless a shown field frame is invalid.
    bool AllFieldsValid() override;
    void GetFieldValues(TFieldValueArray& values) override;

    // ---- other operations ----
    // Focuses the first field control that takes the focus; a failure to focus is ignored.
    void FocusFirstEditor();
    // The top-level control of that name, compared without regard to case; nil when none.
    QWidget* FindTopLevelControl(const QString& name) const;
    // The field control of that name, compared without regard to case; nil when none.
    QWidget* FindFieldComponent(const QString& name) const;
    QWidget* LastTopLevelControl() const;
    QWidget* WidestTopLevelControl() const;

    // Build mode 2: a new object is made.
    bool EditNew() const { return BuildMode() == bmNewObject; }

protected:
    // The three control arrays are emptied.
    void CreateForObject(QObject* parent, TObject* object) override;
    void CreateForObjects(QObject* parent, const TObjectArray& objects, TObject* object,
                          TObject* container) override;
    void CreateOwned(QObject* owner, TObject* object, TObject* container) override;

private:
    void ClearControlArrays();
};
