/*
 * Supplies the columns, texts, sorting and drawing of the Modbus mapping rows. A row holds no copy
 * of the values: each method casts the viewed object to a mapping when called and reads from that.
 * The heading classes lay out the column ids, and the Data classes derived from them inherit that
 * layout and fill the cells. Cell text falls through from the columns special to a grid to the
 * shared ones, while drawing tries the register cells first and leaves the rest to the base class.
 */
#include "ModbusMappingRows.h"

#include "foundation/AppStrings.h"
#include "foundation/IPAddressUtils.h"
#include "mappings/ModbusTCPObject.h"
#include "views/CanvasFunctionsIO.h"
#include "views/CellEditors.h"

T_DEFINE_CLASS(TListViewModbusMappingBase, TListViewItem)
T_DEFINE_LIST_ITEM_CLASS(TListViewModbusMapping, TListViewModbusMappingBase)
T_DEFINE_LIST_ITEM_CLASS(TListViewModbusMappingData, TListViewModbusMapping)
T_DEFINE_LIST_ITEM_CLASS(TListViewModbusRTUMapping2, TListViewModbusMappingBase)
T_DEFINE_LIST_ITEM_CLASS(TListViewModbusRTUMapping2Data, TListViewModbusRTUMapping2)

namespace {

constexpr std::uint32_t ModbusRowsLocalHost = 0x7F000001;
constexpr int ModbusRowsRS232Port = 503;
constexpr int ModbusRowsRS485Port = 504;

// Has to name the same columns as the cases of ColumnNumber. A column listed here but not there
// would give -1 for both rows, and they would all compare equal.
bool ModbusRowsIsNumeric(int fieldId) {
    return fieldId == mcNumber || fieldId == mcLocalRegister || fieldId == mcIOCount ||
           fieldId == mcDestinationRegister || fieldId == mcDeviceID || fieldId == mcCommFailRegister;
}

void ModbusRowsAddLine(TListViewItem& row, int line, std::initializer_list<int> fieldIds) {
    for (const int fieldId : fieldIds)
        row.AddFieldID(line, fieldId, {});
}

} // namespace

// ---- shared ----

TModbusTCPMappingBase* TListViewModbusMappingBase::Mapping() const {
    // Null when the row views nothing or an object of another kind, so callers test the result
    // before use.
    return dynamic_cast<TModbusTCPMappingBase*>(ViewedObject());
}

// The -1 for a missing mapping looks like an ordinary number to a caller, so CompareColumn checks
// both mappings before it asks for values.
std::int64_t TListViewModbusMappingBase::ColumnNumber(int fieldId) const {
    const TModbusTCPMappingBase* mapping = Mapping();
    if (!mapping)
        return -1;
    switch (fieldId) {
    case mcNumber:
        return mapping->GetIndexInList();
    case mcLocalRegister:
        return mapping->GetRegLocal();
    case mcIOCount:
        return mapping->GetCount();
    case mcDestinationRegister:
        return mapping->GetRegRemote();
    case mcDeviceID:
        return mapping->GetDeviceID();
    case mcCommFailRegister:
        return mapping->GetRegCommFail();
    default:
        return -1;
    }
}

// Numeric columns compare by value, so register 9 comes before 10, where text order would put "10"
// first. The other columns, server port and time-out among them, keep the base class comparison.
int TListViewModbusMappingBase::CompareColumn(TListViewItem* other, int fieldId) {
    if (!ModbusRowsIsNumeric(fieldId))
        return TListViewItem::CompareColumn(other, fieldId);
    auto* row = dynamic_cast<TListViewModbusMappingBase*>(other);
    // A heading, a row of another kind or a row without a mapping has no number to compare, so the
    // pair counts as equal.
    if (IsHeading() || !row || row->IsHeading() || !Mapping() || !row->Mapping())
        return 0;
    const std::int64_t own = ColumnNumber(fieldId);
    const std::int64_t theirs = row->ColumnNumber(fieldId);
    // Compared rather than subtracted, since a 64-bit difference may not fit the int result.
    return own < theirs ? -1 : own > theirs ? 1 : 0;
}

QString TListViewModbusMappingBase::GetColumnTitle(int fieldId, int) {
    const TAppModbusColumns& titles = AppStrings().ModbusColumns;
    switch (fieldId) {
    case mcNumber:
        return titles.Number;
    case mcLocalRegister:
        return titles.LocalRegister;
    case mcIOCount:
        return titles.IOCount;
    case mcFunctionCode:
        return titles.FunctionCode;
    case mcDirection:
        // The direction column has a title string of its own, apart from that of the function code
        // column.
        return titles.FunctionCode2;
    case mcDestinationRegister:
        return titles.DestinationRegister;
    case mcDeviceID:
        return titles.DeviceId;
    case mcServerIPAddress:
        return titles.ServerIPAddress;
    case mcServerPort:
        return titles.ServerPort;
    case mcResponseTimeout:
        return titles.ResponseTimeout;
    case mcCommFailRegister:
        return titles.CommFailRegister;
    default:
        return {};
    }
}

// Edits the mapping of this row alone; the list of objects passed in is not used.
int TListViewModbusMappingBase::ShowEditForm(QObject* owner, const TObjectArray&) {
    TModbusTCPMappingBase* mapping = Mapping();
    return mapping ? mapping->ShowFormViewModal(owner) : 0;
}

// Gives an empty text for a column it does not know, so the Data classes handle their own columns
// before they call it.
QString TListViewModbusMappingBase::CommonCellText(int fieldId) const {
    TModbusTCPMappingBase* mapping = Mapping();
    if (!mapping)
        return {};
    switch (fieldId) {
    case mcNumber:
        return ListPositionText();
    case mcLocalRegister:
        return IORegisterCellText(mapping, mapping->GetRegLocal(), false);
    case mcIOCount:
        return QString::number(mapping->GetCount());
    case mcDestinationRegister:
        return QString::number(mapping->GetRegRemote());
    case mcDeviceID:
        return QString::number(mapping->GetDeviceID());
    case mcCommFailRegister:
        // The last argument is true for the fail register and false for the local one;
        // DrawRegisterCell passes the same flag, which keeps text and drawing in step.
        return IORegisterCellText(mapping, mapping->GetRegCommFail(), true);
    default:
        return {};
    }
}

QString TListViewModbusMappingBase::FunctionCodeText() const {
    const TModbusTCPMappingBase* mapping = Mapping();
    const TStringArray& texts = ModbusFunctionTexts();
    // The function code is itself the index into the texts. A missing mapping becomes -1, so the
    // one range check below covers it along with codes outside the list.
    const int index = mapping ? mapping->GetFunctionCode() : -1;
    return index >= 0 && index < texts.size() ? texts.at(index) : QString();
}

// True means the cell has been drawn and the caller must not draw it again; false leaves the cell
// to the caller.
bool TListViewModbusMappingBase::DrawRegisterCell(QWidget* grid, const TDisplayProperties& properties,
                                                  TGridDrawState state, const QRect& rect, int fieldId) {
    TModbusTCPMappingBase* mapping = Mapping();
    if (!mapping || (fieldId != mcLocalRegister && fieldId != mcCommFailRegister))
        return false;
    const bool fail = fieldId == mcCommFailRegister;
    DrawIORegisterCellText(mapping, fail ? mapping->GetRegCommFail() : mapping->GetRegLocal(), grid, fail,
                           properties, state, GetTextRect(rect));
    return true;
}

// ---- TCP client rows ----

void TListViewModbusMapping::BuildFieldIDs() {
    TListViewModbusMappingBase::BuildFieldIDs();
    ModbusRowsAddLine(*this, 0,
                      {mcNumber, mcLocalRegister, mcIOCount, mcFunctionCode, mcDestinationRegister,
                       mcDeviceID, mcServerIPAddress, mcServerPort, mcResponseTimeout, mcCommFailRegister});
    ModbusRowsAddLine(*this, 1,
                      {mcNumber, mcLocalRegister, mcIOCount, mcFunctionCode, mcDestinationRegister,
                       mcDeviceID, mcResponseTimeout, mcCommFailRegister});
}

// The class inherits the heading's columns, so this flag is what marks it as a data row;
// CompareColumn compares numbers only between rows that are not headings.
void TListViewModbusMappingData::InitItem() {
    SetHeading(false);
}

// Narrower than Mapping(): server address, port and time-out are read through the TCP mapping
// type.
TModbusTCPMapping* TListViewModbusMappingData::TCPMapping() const {
    return dynamic_cast<TModbusTCPMapping*>(ViewedObject());
}

QString TListViewModbusMappingData::GetCellText(int, int fieldId) {
    const TModbusTCPMapping* mapping = TCPMapping();
    if (!mapping)
        return {};
    switch (fieldId) {
    case mcFunctionCode:
        return FunctionCodeText();
    case mcServerIPAddress:
        return mapping->GetServerIP() == ModbusRowsLocalHost ? AppStrings().Common.LocalHost
                                                             : IPAddressToStr(mapping->GetServerIP());
    case mcServerPort:
        return QString::number(mapping->GetServerPort());
    case mcResponseTimeout:
        return QString::number(mapping->GetResponseTimeout());
    default:
        return CommonCellText(fieldId);
    }
}

QString TListViewModbusMappingData::DrawnPortText() const {
    const TModbusTCPMapping* mapping = TCPMapping();
    if (!mapping)
        return {};
    // The address is tested first because 503 and 504 stand for the serial ports on the local host
    // alone. Port 503 on another address shows as "503", and so does 502 on the local host as
    // "502".
    if (mapping->GetServerIP() == ModbusRowsLocalHost) {
        if (mapping->GetServerPort() == ModbusRowsRS232Port)
            return AppStrings().Common.RS232;
        if (mapping->GetServerPort() == ModbusRowsRS485Port)
            return AppStrings().Common.RS485;
    }
    return QString::number(mapping->GetServerPort());
}

void TListViewModbusMappingData::DrawTextCell(QWidget* grid, int gridRow,
                                              const TDisplayProperties& properties, TGridDrawState state,
                                              const QRect& rect, int column, int fieldId) {
    if (DrawRegisterCell(grid, properties, state, rect, fieldId))
        return;
    // The port is the one column whose drawn text differs from GetCellText, so it is drawn here
    // and not by the base class.
    if (fieldId == mcServerPort && TCPMapping())
        DrawCellText(DrawnPortText(), grid, GetTextRect(rect), properties);
    else
        TListViewModbusMapping::DrawTextCell(grid, gridRow, properties, state, rect, column, fieldId);
}

// ---- serial port RTU rows ----

void TListViewModbusRTUMapping2::BuildFieldIDs() {
    TListViewModbusMappingBase::BuildFieldIDs();
    // A single line, with the direction column where the TCP rows have the function code, and
    // without server address, port and time-out.
    ModbusRowsAddLine(*this, 0,
                      {mcNumber, mcLocalRegister, mcIOCount, mcDirection, mcDestinationRegister, mcDeviceID,
                       mcCommFailRegister});
}

void TListViewModbusRTUMapping2Data::InitItem() {
    SetHeading(false);
}

QString TListViewModbusRTUMapping2Data::GetCellText(int, int fieldId) {
    // The base mapping type is enough here, as none of these columns needs a TCP value.
    const TModbusTCPMappingBase* mapping = Mapping();
    if (!mapping)
        return {};
    // The function as the TCP grid names it under the same heading.
    if (fieldId == mcDirection)
        return FunctionCodeText();
    return CommonCellText(fieldId);
}

void TListViewModbusRTUMapping2Data::DrawTextCell(QWidget* grid, int gridRow,
                                                  const TDisplayProperties& properties, TGridDrawState state,
                                                  const QRect& rect, int column, int fieldId) {
    if (!DrawRegisterCell(grid, properties, state, rect, fieldId))
        TListViewModbusRTUMapping2::DrawTextCell(grid, gridRow, properties, state, rect, column, fieldId);
}
