// The program's exception classes.
#pragma once

#include "platform/Exception.h"

#include <QString>

#include <exception>

// The program's exception classes. Every class keeps the message constructor of its root; the fixed
// texts come from the static Create... functions, which return the exception to be thrown.

// The line break of the messages.
inline const QString kCrLf = QStringLiteral("\r\n");

// The message of any caught exception: ours as written, others from what().
QString ExceptionMessage(const std::exception& e);

// Whether a file is larger than the limit of its kind; reason then says so ("It is 50.0 MB; a module
// configuration file is read up to 8 MB.").
bool FileOverSizeLimit(qint64 size, qint64 limit, const QString& kind, QString& reason);

// A class that has Create functions is written out in full, while the others need no more than the
// macro with a name and a parent. A base must be declared before its descendants, so the order of
// the declarations matters.
T_DECLARE_EXCEPTION(EApplication, Exception)
T_DECLARE_EXCEPTION(ETessoraGeneral, EApplication)
T_DECLARE_EXCEPTION(EApplicationLoad, EApplication)
class EApplicationXMLLoad : public EApplicationLoad {
    T_DECLARE_CLASS(EApplicationXMLLoad)
public:
    using EApplicationLoad::EApplicationLoad;
    // Turns a failure met while loading into a load error. Only the text of caught survives, not
    // its type, so a handler that must tell causes apart has to do so before this call.
    static EApplicationXMLLoad CreateError(const QString& fileName, const std::exception& caught);
    // Needs no caught exception, so it suits a test made before the file is opened.
    static EApplicationXMLLoad CreateMissing(const QString& fileName);
};

class EApplicationCfgLoad : public EApplicationLoad {
    T_DECLARE_CLASS(EApplicationCfgLoad)
public:
    using EApplicationLoad::EApplicationLoad;
    static EApplicationCfgLoad Create(const QString& fileName);
};

// These two derive straight from the root, so a handler for EApplication or EProject does not take
// them.
T_DECLARE_EXCEPTION(EProgrammingController, Exception)
T_DECLARE_EXCEPTION(EDataBase, Exception)
class EModbusAddressError : public Exception {
    T_DECLARE_CLASS(EModbusAddressError)
public:
    using Exception::Exception;
    // The text does not include the address; to show the value, build the exception with the
    // inherited message constructor.
    static EModbusAddressError Create();
};

// A handler for EXMLBase also takes the encryption, damage and missing file errors below, so
// handlers for those must stand before it. EProjectXML belongs to this branch, and a handler for
// EProject misses it.
T_DECLARE_EXCEPTION(EXMLBase, Exception)
T_DECLARE_EXCEPTION(EProjectXML, EXMLBase)
T_DECLARE_EXCEPTION(EProjectLoadXML, EProjectXML)
class EXMLBaseEncrypt : public EXMLBase {
    T_DECLARE_CLASS(EXMLBaseEncrypt)
public:
    using EXMLBase::EXMLBase;
    // Means a method that is not supported; data that decrypts but is damaged has EXMLBaseDamaged.
    static EXMLBaseEncrypt CreateDecrypt();
    static EXMLBaseEncrypt CreateEncrypt();
};

// An encrypted data element that decrypts with the right key but is damaged; the message is the reason.
T_DECLARE_EXCEPTION(EXMLBaseDamaged, EXMLBase)

class EFileDoesNotExist : public EXMLBase {
    T_DECLARE_CLASS(EFileDoesNotExist)
public:
    using EXMLBase::EXMLBase;
    // Being an EXMLBase, this is also taken by general XML handlers, whatever kind of file was
    // missing.
    static EFileDoesNotExist Create(const QString& fileName);
};

// The base of the password, unit, mapping and Modbus TCP errors. In a chain of handlers the
// narrower classes must come first, or the one for EProject takes their exceptions.
T_DECLARE_EXCEPTION(EProject, Exception)
T_DECLARE_EXCEPTION(EUnrecognisedUnitType, EProject)
T_DECLARE_EXCEPTION(EProject_Name, EProject)
class EProjectPassword : public EProject {
    T_DECLARE_CLASS(EProjectPassword)
public:
    using EProject::EProject;
    // The text carries neither the password tried nor the name of a project.
    static EProjectPassword Create();
};

class ENetworkDestinationIPAddressNotFound : public EProject {
    T_DECLARE_CLASS(ENetworkDestinationIPAddressNotFound)
public:
    using EProject::EProject;
    static ENetworkDestinationIPAddressNotFound Create();
};

T_DECLARE_EXCEPTION(EUnit, EProject)
class EUnit_Name : public EUnit {
    T_DECLARE_CLASS(EUnit_Name)
public:
    using EUnit::EUnit;
    // Both causes share one class, so a handler can tell them apart by the message alone.
    static EUnit_Name CreateDuplicate();
    static EUnit_Name CreateTooShort();
};

class ENotAUnit : public EUnit {
    T_DECLARE_CLASS(ENotAUnit)
public:
    using EUnit::EUnit;
    // The object is not part of the text.
    static ENotAUnit Create(const TObject* object);
};

// Catching this class covers the limit, value and overlap errors that follow, and EUnit or
// EProject covers them as well.
T_DECLARE_EXCEPTION(ESensitivityBlock, EUnit)
class ESensBLimit : public ESensitivityBlock {
    T_DECLARE_CLASS(ESensBLimit)
public:
    using ESensitivityBlock::ESensitivityBlock;
    static ESensBLimit Create(int maximum);
};

class ESensBVal : public ESensitivityBlock {
    T_DECLARE_CLASS(ESensBVal)
public:
    using ESensitivityBlock::ESensitivityBlock;
    static ESensBVal Create();
};

class ESensOverlap : public ESensitivityBlock {
    T_DECLARE_CLASS(ESensOverlap)
public:
    using ESensitivityBlock::ESensitivityBlock;
    // The number is shown as given, so an index counted from 0 has to be raised by the caller if
    // users count from 1.
    static ESensOverlap Create(int block);
};

T_DECLARE_EXCEPTION(EUpdateFailure, EUnit)
class EUFOverlap : public EUpdateFailure {
    T_DECLARE_CLASS(EUFOverlap)
public:
    using EUpdateFailure::EUpdateFailure;
    // The message says Fail Safe where the class names speak of an update failure, which matters
    // when searching from a text the user reports.
    static EUFOverlap Create(int block);
};

T_DECLARE_EXCEPTION(EUnitConfig, EUnit)
T_DECLARE_EXCEPTION(EUnitXMLConfig, EUnitConfig)
class EUnitXMLConfigReadError : public EUnitXMLConfig {
    T_DECLARE_CLASS(EUnitXMLConfigReadError)
public:
    using EUnitXMLConfig::EUnitXMLConfig;
    // An empty text is allowed and gives a general message, so a caller can pass on a reason that
    // it may not have.
    static EUnitXMLConfigReadError CreateMsg(const QString& text);
    static EUnitXMLConfigReadError CreateFileLoad();
    static EUnitXMLConfigReadError CreateWrongType(const QString& fileName, const QString& typeName);
};

T_DECLARE_EXCEPTION(EMappings, EProject)
class EMappingsNames : public EMappings {
    T_DECLARE_CLASS(EMappingsNames)
public:
    using EMappings::EMappings;
    // The count is the number of mappings at fault, not the number of mappings in all.
    static EMappingsNames Create(int count);
};

class EMappingsLimit : public EMappings {
    T_DECLARE_CLASS(EMappingsLimit)
public:
    using EMappings::EMappings;
    static EMappingsLimit Create(int maximum);
};

T_DECLARE_EXCEPTION(EMapping2, EMappings)
class EMappingName : public EMapping2 {
    T_DECLARE_CLASS(EMappingName)
public:
    using EMapping2::EMapping2;
    // This class derives from EMapping2 but EMappingsNames from EMappings, so the nearest base
    // that takes both is EMappings.
    static EMappingName Create();
};

class EMapping2NotMesh : public EMapping2 {
    T_DECLARE_CLASS(EMapping2NotMesh)
public:
    using EMapping2::EMapping2;
    static EMapping2NotMesh Create();
};

class EMapping2NotKavro : public EMapping2 {
    T_DECLARE_CLASS(EMapping2NotKavro)
public:
    using EMapping2::EMapping2;
    static EMapping2NotKavro Create();
};

// Not related to EModbusAddressError, which derives from the root; code that handles both needs
// two handlers.
T_DECLARE_EXCEPTION(EModbusTCP, EProject)
class EModbusTCPLimit : public EModbusTCP {
    T_DECLARE_CLASS(EModbusTCPLimit)
public:
    using EModbusTCP::EModbusTCP;
    static EModbusTCPLimit Create(int maximum);
};

// EField and ExceptionField start separate families: a null field is an ExceptionField and passes
// by a handler for EField.
T_DECLARE_EXCEPTION(EModbusTCPMapping, EModbusTCP)
T_DECLARE_EXCEPTION(EField, Exception)
T_DECLARE_EXCEPTION(EStringField, EField)
T_DECLARE_EXCEPTION(EStringFieldLength, EStringField)
T_DECLARE_EXCEPTION(ExceptionField, Exception)
class ExceptionFieldIsNull : public ExceptionField {
    T_DECLARE_CLASS(ExceptionFieldIsNull)
public:
    using ExceptionField::ExceptionField;
    static ExceptionFieldIsNull Create(const QString& fieldName);
};

// A chain down to EXMLRefCond, each class derived from the one before: a handler for EXMLRefQuery
// takes EXMLRefCond too, but not EXMLRefView.
T_DECLARE_EXCEPTION(EXMLReference, Exception)
T_DECLARE_EXCEPTION(EXMLRefView, EXMLReference)
T_DECLARE_EXCEPTION(EXMLRefQuery, EXMLRefView)
T_DECLARE_EXCEPTION(EXMLRefCond, EXMLRefQuery)
T_DECLARE_EXCEPTION(ED8CommsNoLoginPrompt, Exception)
class ENoFreeIPAddress : public Exception {
    T_DECLARE_CLASS(ENoFreeIPAddress)
public:
    using Exception::Exception;
    static ENoFreeIPAddress Create();
};

class EUserAbort : public Exception {
    T_DECLARE_CLASS(EUserAbort)
public:
    using Exception::Exception;
    // Gives up an operation quietly: ShowException returns on this type before any box, so code
    // that catches it as a plain Exception should pass it on there and not show the message
    // itself.
    static EUserAbort Create();
};

// The address errors for IP and MAC have no common base but the root.
T_DECLARE_EXCEPTION(EIPAddress, Exception)
T_DECLARE_EXCEPTION(EIPAddressStr, EIPAddress)
T_DECLARE_EXCEPTION(EMACAddress, Exception)
class EMACAddressStr : public EMACAddress {
    T_DECLARE_CLASS(EMACAddressStr)
public:
    using EMACAddress::EMACAddress;
    static EMACAddressStr Create();
};

T_DECLARE_EXCEPTION(EBooleanValue, Exception)
T_DECLARE_EXCEPTION(EDFMDefObject, Exception)
