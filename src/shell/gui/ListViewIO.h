// The rows of a unit's I/O list tables: one heading and one data class per point kind, the column kinds
// with their headings and the cell texts of a point.
#pragma once

#include "views/ListViewItemObject.h"

class TIO;

// The column kinds, the same numbers in every table.
enum TIOColumnKind : int {
    iocNumber = 0,
    iocName = 1,
    iocOffset = 2,
    iocMultiplier = 3,
    iocLowValue = 4,
    iocHighValue = 5,
    iocEngLow = 6,
    iocRegLow = 7,
    iocEngHigh = 8,
    iocRegHigh = 9,
    iocFailSafeTime = 10,
    iocFailSafeValue = 11,
    iocFailSafeState = 12,
    iocFilterTime = 13,
    iocLowerSetpoint = 14,
    iocUpperSetpoint = 15,
    iocSetpointInvert = 16,
    iocSetpointWindow = 17,
    iocDebounceTime = 18,
    iocUpdateTime = 19,
    iocAddress = 20,
    iocKindCount = 21
};

// The heading of a column kind; empty for a number that is none.
QString IOColumnHeading(int kind);
// The text of the point's cell of that kind in the row at the position (shown from 1); empty where the
// kind does not apply to the point.
QString IOCellText(TIO& point, int kind, int position);
// A register as " 8192 (2000 Hex)": five places, right-aligned, and four upper-case hex digits.
QString IORegisterText(std::int32_t value);

// A row of an I/O list table: the heading texts of the column kinds; lines are filled by each kind.
class TListViewIO : public TListViewItem {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewIO)
public:
    QString GetColumnTitle(int fieldId, int column) override;
    QString GetCellText(int gridRow, int fieldId) override;
    // The point's own edit dialog; 0 without a point.
    int ShowEditForm(QObject* owner, const TObjectArray& objects) override;

    TIO* Point() const;

protected:
    // Appends the kinds to the line.
    void AddLine(int line, std::initializer_list<int> kinds);
};

class TListViewDigitalInput : public TListViewIO {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewDigitalInput)
public:
    void BuildFieldIDs() override;
};

class TListViewDigitalInputData : public TListViewDigitalInput {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewDigitalInputData)
public:
    void InitItem() override;
};

class TListViewDigitalOutput : public TListViewIO {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewDigitalOutput)
public:
    void BuildFieldIDs() override;
};

class TListViewDigitalOutputData : public TListViewDigitalOutput {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewDigitalOutputData)
public:
    void InitItem() override;
};

class TListViewPulsedOutput : public TListViewIO {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewPulsedOutput)
public:
    void BuildFieldIDs() override;
};

class TListViewPulsedOutputData : public TListViewPulsedOutput {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewPulsedOutputData)
public:
    void InitItem() override;
};

// Three lines: 0 low and high values, 1 offset and multiplier, 2 register values.
class TListViewAnalogueInput : public TListViewIO {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewAnalogueInput)
public:
    void BuildFieldIDs() override;
};

class TListViewAnalogueInputData : public TListViewAnalogueInput {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewAnalogueInputData)
public:
    void InitItem() override;
};

// Three lines, which add the scaling columns only while the table shows the outputs' scaling (its
// frame's choice, else the settings').
class TListViewAnalogueOutput : public TListViewIO {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewAnalogueOutput)
public:
    void BuildFieldIDs() override;

private:
    bool ShowsScaling() const;
};

class TListViewAnalogueOutputData : public TListViewAnalogueOutput {
    Q_OBJECT
    T_DECLARE_CLASS(TListViewAnalogueOutputData)
public:
    void InitItem() override;
};
