// How a unit's module was last reached: TConnectionHistory.
#pragma once

#include "objectmodel/BaseObject.h"
#include "objectmodel/TextFields.h"

#include <array>
#include <cstdint>

// A password of a module. The project file holds it only while its data is encrypted; a plain file gets an
// empty text in its place, so the element keeps the file's shape. A value a plain file holds is read. Its
// element in encrypted data is marked secret, so that switching the encryption off blanks it.
class TFieldModulePassword : public TFieldString {
    T_DECLARE_CLASS(TFieldModulePassword)
public:
    void WriteXMLDBValue(TXMLBase* document, const TXmlNode& node) override;
    void ReadXMLDBValue(TXMLBase* document, const TXmlNode& node) override;
};

// The connection methods, passwords, addresses and paths that last worked for a unit, kept in the element
// "ConnectionHistory" of the unit's project element and never in the module configuration file.
class TConnectionHistory : public TObjectBase {
    T_DECLARE_CLASS(TConnectionHistory)
public:
    // The fields in the order of the field list.
    enum TField {
        PasswordDefault,
        PasswordLastProgrammed,
        PasswordLastSuccessful,
        USBMSDPathLastSuccessful,
        FileSaveLoadLastSuccessful,
        EthernetIPAddressLastProgrammed,
        EthernetIPAddressLastSuccessful,
        EthernetConfigFile,
        RadioIPAddrLastProg,
        RadioIPAddrLastConnected,
        RadioIPGateLastProg,
        RadioIPGateLastConnected,
        RadioGatewayIDLastProg,
        RadioGatewayIDLastConnected,
        OpDiagLast,
        OpProgLast,
        FieldCount
    };

    QString GetPasswordDefault() const { return Text(PasswordDefault); }
    void SetPasswordDefault(const QString& text) { SetText(PasswordDefault, text); }
    QString GetPasswordLastProgrammed() const { return Text(PasswordLastProgrammed); }
    void SetPasswordLastProgrammed(const QString& text) { SetText(PasswordLastProgrammed, text); }
    QString GetPasswordLastSuccessful() const { return Text(PasswordLastSuccessful); }
    void SetPasswordLastSuccessful(const QString& text) { SetText(PasswordLastSuccessful, text); }
    QString GetUSBMSDPathLastSuccessful() const { return Text(USBMSDPathLastSuccessful); }
    void SetUSBMSDPathLastSuccessful(const QString& text) { SetText(USBMSDPathLastSuccessful, text); }
    QString GetFileSaveLoadLastSuccessful() const { return Text(FileSaveLoadLastSuccessful); }
    void SetFileSaveLoadLastSuccessful(const QString& text) { SetText(FileSaveLoadLastSuccessful, text); }
    std::uint32_t GetEthernetIPAddressLastProgrammed() const {
        return Address(EthernetIPAddressLastProgrammed);
    }
    void SetEthernetIPAddressLastProgrammed(std::uint32_t a) {
        SetAddress(EthernetIPAddressLastProgrammed, a);
    }
    std::uint32_t GetEthernetIPAddressLastSuccessful() const {
        return Address(EthernetIPAddressLastSuccessful);
    }
    void SetEthernetIPAddressLastSuccessful(std::uint32_t a) {
        SetAddress(EthernetIPAddressLastSuccessful, a);
    }
    QString GetEthernetConfigFile() const { return Text(EthernetConfigFile); }
    void SetEthernetConfigFile(const QString& text) { SetText(EthernetConfigFile, text); }
    std::uint32_t GetRadioIPAddrLastProg() const { return Address(RadioIPAddrLastProg); }
    void SetRadioIPAddrLastProg(std::uint32_t address) { SetAddress(RadioIPAddrLastProg, address); }
    std::uint32_t GetRadioIPAddrLastConnected() const { return Address(RadioIPAddrLastConnected); }
    void SetRadioIPAddrLastConnected(std::uint32_t address) { SetAddress(RadioIPAddrLastConnected, address); }
    std::uint32_t GetRadioIPGateLastProg() const { return Address(RadioIPGateLastProg); }
    void SetRadioIPGateLastProg(std::uint32_t address) { SetAddress(RadioIPGateLastProg, address); }
    std::uint32_t GetRadioIPGateLastConnected() const { return Address(RadioIPGateLastConnected); }
    void SetRadioIPGateLastConnected(std::uint32_t address) { SetAddress(RadioIPGateLastConnected, address); }
    QString GetRadioGatewayIDLastProg() const { return Text(RadioGatewayIDLastProg); }
    void SetRadioGatewayIDLastProg(const QString& text) { SetText(RadioGatewayIDLastProg, text); }
    QString GetRadioGatewayIDLastConnected() const { return Text(RadioGatewayIDLastConnected); }
    void SetRadioGatewayIDLastConnected(const QString& text) { SetText(RadioGatewayIDLastConnected, text); }
    QString GetOpDiagLast() const { return Text(OpDiagLast); }
    void SetOpDiagLast(const QString& text) { SetText(OpDiagLast, text); }
    QString GetOpProgLast() const { return Text(OpProgLast); }
    void SetOpProgLast(const QString& text) { SetText(OpProgLast, text); }

    TFieldDynamic* Field(TField field) const { return FFields.at(field); }

    void CreateFields() override;
    // The field list alone: the object has no children and no tags of its own.
    void LoadFromProject(bool recursive) override;
    // Only while attached to a document and an element.
    void SaveToProject(bool recursive, bool markModified) override;

protected:
    // Named and stored as "ConnectionHistory", with its fields at their defaults.
    void CreateWithParent(TObject* parent) override;

private:
    QString Text(TField field) const;
    void SetText(TField field, const QString& text);
    std::uint32_t Address(TField field) const;
    void SetAddress(TField field, std::uint32_t address);

    std::array<TFieldDynamic*, FieldCount> FFields{};
};

TConnectionHistory* AsConnectionHistory(TObject* object);
