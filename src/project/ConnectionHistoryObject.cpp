/*
 * Builds the field list of a unit's connection history from one table and moves its values between
 * the object and its project element. CreateWithParent calls CreateFields, which makes a field for
 * each table row and keeps a pointer to it in FFields. The getters and setters of the header then
 * reach the fields by enum index through Text, SetText, Address and SetAddress. Loading and saving
 * pass the whole list to the project node, where the password fields act on the document's
 * encryption mode.
 */
#include "ConnectionHistoryObject.h"

#include "foundation/IniUnit.h"
#include "foundation/XMLBase.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/FieldListDynamic.h"

T_DEFINE_OBJECT_CLASS(TFieldModulePassword, TFieldString)
T_DEFINE_OBJECT_CLASS(TConnectionHistory, TObjectBase)

namespace {

enum class TKind { Text, Password, Address };

struct THistoryField {
    const char* Name;
    const char* StoredAs; // nil: not in the project file
    TKind Kind;
};

// The rows stand in the order of TConnectionHistory::TField, because CreateFields puts row i into
// FFields[i] and the accessors index by the enum. A row moved here alone would put a value under
// another field's name. Too few rows still compile and leave the last ones with a null Name.
constexpr std::array<THistoryField, TConnectionHistory::FieldCount> HistoryFields{{
    {"PasswordDefault", nullptr, TKind::Text},
    {"PasswordLastProgrammed", "PWProg", TKind::Password},
    {"PasswordLastSuccessful", "PWLast", TKind::Password},
    {"USBMSDPathLastSuccessful", "USBLast", TKind::Text},
    {"FileSaveLoadLastSuccessful", "FilePathLast", TKind::Text},
    {"EthernetIPAddressLastProgrammed", "EthProg", TKind::Address},
    {"EthernetIPAddressLastSuccessful", "EthLast", TKind::Address},
    {"EthernetConfigFile", nullptr, TKind::Text},
    {"RadioIPAddrLastProg", "RadioIPAddrLastProg", TKind::Address},
    {"RadioIPAddrLastConnected", "RadioIPAddrLastConnected", TKind::Address},
    {"RadioIPGateLastProg", "RadioIPAGateLastProg", TKind::Address},
    {"RadioIPGateLastConnected", "RadioIPGateLastConnected", TKind::Address},
    {"RadioGatewayIDLastProg", "RadioGatewayIDLastProg", TKind::Text},
    {"RadioGatewayIDLastConnected", "RadioGatewayIDLastConnected", TKind::Text},
    {"OpDiagLast", "OpDiagLast", TKind::Text},
    {"OpProgLast", "OpProgLast", TKind::Text},
}};

std::unique_ptr<TFieldDynamic> BuildField(TFieldListDynamic& list, const THistoryField& entry) {
    const QString name = QString::fromLatin1(entry.Name);
    switch (entry.Kind) {
    case TKind::Password:
        return TFieldDynamic::BuildNamed<TFieldModulePassword>(&list, name);
    case TKind::Address: {
        auto field = TFieldDynamic::BuildNamed<TFieldIPAddress>(&list, name);
        // The reset comes after the new default so that the field starts at 0, the value Address()
        // also gives when there is no address field.
        field->SetDefault(0);
        field->ResetToDefault();
        return field;
    }
    case TKind::Text:
        break;
    }
    return TFieldDynamic::BuildNamed<TFieldString>(&list, name);
}

} // namespace

// ---- TFieldModulePassword ----

void TFieldModulePassword::WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) {
    if (document && document->GetEncryptionMode() != 0) {
        TFieldString::WriteXMLDBValue(document, node);
        document->MarkSecret(node);
    } else if (document && node) {
        document->WriteText(node, QString());
    }
}

// The element is marked on reading too, so that one that is loaded and not written again still
// counts as secret.
void TFieldModulePassword::ReadXMLDBValue(TXMLBase* document, const TXmlNode& node) {
    TFieldString::ReadXMLDBValue(document, node);
    if (document && document->GetEncryptionMode() != 0)
        document->MarkSecret(node);
}

// ---- TConnectionHistory ----

void TConnectionHistory::CreateWithParent(TObject* parent) {
    TObjectBase::CreateWithParent(parent);
    SetName(QStringLiteral("ConnectionHistory"));
    SetXMLDBTag(QStringLiteral("ConnectionHistory"));
    SetInCfgFlag(false);
    CreateFields();
}

void TConnectionHistory::CreateFields() {
    TFieldListDynamic& list = *FieldList();
    for (int i = 0; i < FieldCount; ++i) {
        const THistoryField& entry = HistoryFields[i];
        std::unique_ptr<TFieldDynamic> field = BuildField(list, entry);
        field->SetInCfg(false);
        // PasswordDefault and EthernetConfigFile have no stored name, so the project element does
        // not carry their values.
        field->SetInXMLDB(entry.StoredAs != nullptr);
        if (entry.StoredAs)
            field->SetXMLDBTag(QString::fromLatin1(entry.StoredAs));
        list.AddField(field, FFields[i]);
    }
    // The cast result is used unchecked, so the PasswordDefault row must keep a kind that builds a
    // string field.
    auto* passwordDefault = AsFieldString(FFields[PasswordDefault]);
    passwordDefault->SetDefault(DefaultDeviceLogin());
    passwordDefault->ResetToDefault();
}

void TConnectionHistory::LoadFromProject(bool recursive) {
    if (HasProjectNode())
        FieldList()->ReadFromProjectNode(GetXMLDatabase(), XMLNode(), recursive);
}

void TConnectionHistory::SaveToProject(bool recursive, bool markModified) {
    if (!HasProjectNode())
        return;
    // The modified mark follows the write; without a project node neither happens.
    FieldList()->WriteToProjectNode(GetXMLDatabase(), XMLNode(), false, recursive);
    if (markModified)
        MarkModified();
}

// An index of FieldCount makes at() throw std::out_of_range; a slot that CreateFields has not
// filled yet gives an empty text.
QString TConnectionHistory::Text(TField field) const {
    TFieldDynamic* value = FFields.at(field);
    return value ? value->GetValueStr() : QString();
}

void TConnectionHistory::SetText(TField field, const QString& text) {
    if (TFieldString* value = AsFieldString(FFields.at(field)))
        value->SetAsString(text);
}

std::uint32_t TConnectionHistory::Address(TField field) const {
    TFieldIPAddress* value = AsFieldIPAddress(FFields.at(field));
    return value ? value->GetAsAddress() : 0;
}

// A slot that holds no address field is left as it is, and the caller is not told.
void TConnectionHistory::SetAddress(TField field, std::uint32_t address) {
    if (TFieldIPAddress* value = AsFieldIPAddress(FFields.at(field)))
        value->SetAsAddress(address);
}

TConnectionHistory* AsConnectionHistory(TObject* object) {
    return dynamic_cast<TConnectionHistory*>(object);
}
