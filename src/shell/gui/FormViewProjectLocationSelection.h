// The location dialog: the country of a project, and the program's default country.
#pragma once

#include "views/FormViewProjectBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// "Default Project Location Selection": one row per country of the country table, then "Uninitialised".
// The explanation text comes from the definitions. OK stores the chosen code in the project (when there is
// one) and as the registry's default country.
class TForm_ViewProjectLocationSelection : public TForm_ViewProjectBase {
    Q_OBJECT
    T_DECLARE_CLASS(TForm_ViewProjectLocationSelection)
public:
    static inline const QString Uninitialised = QStringLiteral("Uninitialised");

    TForm_ViewProjectLocationSelection();

    // The dialog for the project (or none) with the explanation of the definitions' text constant.
    static TForm_ViewProjectLocationSelection* BuildFor(QObject* owner, TProject* project,
                                                        const QString& explanationTextId);

    void SetExplanationTextId(const QString& textId);
    // The project's country row, else the registry default's, else none; with the updating flag set.
    void InitialSelection();
    // Lays the window out from top to bottom around the explanation (run when shown).
    void ArrangeControls();
    // The code of the selected row; empty for "Uninitialised" or no selection.
    QString SelectedCode() const;

    void CheckBox_SkipClick();
    void ComboBox_CountryLocationChange();
    void BitBtn_OKClick();

    QLabel* Label_Explanation = nullptr;
    QCheckBox* CheckBox_Skip = nullptr;
    QLabel* Label_CountryLocation = nullptr;
    QComboBox* ComboBox_CountryLocation = nullptr;
    QPushButton* BitBtn_OK = nullptr;
    QPushButton* BitBtn_Cancel = nullptr;

protected:
    void CreateForObject(QObject* parent, TObject* object) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void SelectRowOfCode(const QString& code);
    void UpdateOkButton();

    QString FExplanationTextId;
    int FMarginX = 0;
    int FMarginY = 0;
};

// Shows the location dialog modally for the project (or none) and frees it; the modal result.
int ShowProjectLocationDialog(QObject* owner, TProject* project, const QString& explanationTextId,
                              bool hideSkip);
