/*
 * Holds the texts of the exception classes, the definitions that tie each class to its parent, and
 * two helpers that put a caught exception or an oversized file into words. The Create functions
 * build an exception and return it without throwing, so the throw stays with the caller. Some
 * texts are fixed; others take in a file name, a number or the message of another exception.
 */
#include "Exceptions.h"

QString ExceptionMessage(const std::exception& e) {
    // A pointer cast that fails gives null and does not throw, so an exception from outside our
    // hierarchy falls through to what(), read as UTF-8.
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

bool FileOverSizeLimit(qint64 size, qint64 limit, const QString& kind, QString& reason) {
    // A file of exactly the limit is accepted. The reason then keeps whatever it held before, so
    // it is worth reading only after a result of true.
    if (size <= limit)
        return false;
    // A double keeps the fraction that a division of integers would drop.
    constexpr double megabyte = 1024.0 * 1024.0;
    // The size has one fixed decimal while the limit loses its trailing zeros: 52428800 bytes
    // against a limit of 1572864 read as 50.0 MB and 1.5 MB.
    reason = "It is " + QString::number(double(size) / megabyte, 'f', 1) + " MB; a " + kind +
             " is read up to " + QString::number(double(limit) / megabyte, 'g', 6) + " MB.";
    return true;
}

// The second argument repeats the base class from the header, so moving a class to another base
// means changing both places.
T_DEFINE_CLASS(EApplication, Exception)
T_DEFINE_CLASS(ETessoraGeneral, EApplication)
T_DEFINE_CLASS(EApplicationLoad, EApplication)
T_DEFINE_CLASS(EApplicationXMLLoad, EApplicationLoad)
T_DEFINE_CLASS(EApplicationCfgLoad, EApplicationLoad)
T_DEFINE_CLASS(EProgrammingController, Exception)
T_DEFINE_CLASS(EDataBase, Exception)
T_DEFINE_CLASS(EModbusAddressError, Exception)
T_DEFINE_CLASS(EXMLBase, Exception)
T_DEFINE_CLASS(EProjectXML, EXMLBase)
T_DEFINE_CLASS(EProjectLoadXML, EProjectXML)
T_DEFINE_CLASS(EXMLBaseEncrypt, EXMLBase)
T_DEFINE_CLASS(EFileDoesNotExist, EXMLBase)
T_DEFINE_CLASS(EXMLBaseDamaged, EXMLBase)
T_DEFINE_CLASS(EProject, Exception)
T_DEFINE_CLASS(EUnrecognisedUnitType, EProject)
T_DEFINE_CLASS(EProject_Name, EProject)
T_DEFINE_CLASS(EProjectPassword, EProject)
T_DEFINE_CLASS(ENetworkDestinationIPAddressNotFound, EProject)
T_DEFINE_CLASS(EUnit, EProject)
T_DEFINE_CLASS(EUnit_Name, EUnit)
T_DEFINE_CLASS(ENotAUnit, EUnit)
T_DEFINE_CLASS(ESensitivityBlock, EUnit)
T_DEFINE_CLASS(ESensBLimit, ESensitivityBlock)
T_DEFINE_CLASS(ESensBVal, ESensitivityBlock)
T_DEFINE_CLASS(ESensOverlap, ESensitivityBlock)
T_DEFINE_CLASS(EUpdateFailure, EUnit)
T_DEFINE_CLASS(EUFOverlap, EUpdateFailure)
T_DEFINE_CLASS(EUnitConfig, EUnit)
T_DEFINE_CLASS(EUnitXMLConfig, EUnitConfig)
T_DEFINE_CLASS(EUnitXMLConfigReadError, EUnitXMLConfig)
T_DEFINE_CLASS(EMappings, EProject)
T_DEFINE_CLASS(EMappingsNames, EMappings)
T_DEFINE_CLASS(EMappingsLimit, EMappings)
T_DEFINE_CLASS(EMapping2, EMappings)
T_DEFINE_CLASS(EMappingName, EMapping2)
T_DEFINE_CLASS(EMapping2NotMesh, EMapping2)
T_DEFINE_CLASS(EMapping2NotKavro, EMapping2)
T_DEFINE_CLASS(EModbusTCP, EProject)
T_DEFINE_CLASS(EModbusTCPLimit, EModbusTCP)
T_DEFINE_CLASS(EModbusTCPMapping, EModbusTCP)
T_DEFINE_CLASS(EField, Exception)
T_DEFINE_CLASS(EStringField, EField)
T_DEFINE_CLASS(EStringFieldLength, EStringField)
T_DEFINE_CLASS(ExceptionField, Exception)
T_DEFINE_CLASS(ExceptionFieldIsNull, ExceptionField)
T_DEFINE_CLASS(EXMLReference, Exception)
T_DEFINE_CLASS(EXMLRefView, EXMLReference)
T_DEFINE_CLASS(EXMLRefQuery, EXMLRefView)
T_DEFINE_CLASS(EXMLRefCond, EXMLRefQuery)
T_DEFINE_CLASS(ED8CommsNoLoginPrompt, Exception)
T_DEFINE_CLASS(ENoFreeIPAddress, Exception)
T_DEFINE_CLASS(EUserAbort, Exception)
T_DEFINE_CLASS(EIPAddress, Exception)
T_DEFINE_CLASS(EIPAddressStr, EIPAddress)
T_DEFINE_CLASS(EMACAddress, Exception)
T_DEFINE_CLASS(EMACAddressStr, EMACAddress)
T_DEFINE_CLASS(EBooleanValue, Exception)
T_DEFINE_CLASS(EDFMDefObject, Exception)

EApplicationXMLLoad EApplicationXMLLoad::CreateError(const QString& fileName, const std::exception& caught) {
    // The cause goes through ExceptionMessage, so a standard library exception and one of our own
    // both leave their text at the end.
    return EApplicationXMLLoad("Application configuration file error " + kCrLf + kCrLf + "File name: '" +
                               fileName + "'" + kCrLf + kCrLf + "    Error: " + ExceptionMessage(caught));
}

// Gives the file name in the same form as CreateError, but has no cause to add.
EApplicationXMLLoad EApplicationXMLLoad::CreateMissing(const QString& fileName) {
    return EApplicationXMLLoad("Application configuration file is missing!" + kCrLf + kCrLf + "File name: '" +
                               fileName + "'");
}

// The quotes around the name keep one with spaces, or an empty one, recognisable in the sentence.
EApplicationCfgLoad EApplicationCfgLoad::Create(const QString& fileName) {
    return EApplicationCfgLoad("'" + fileName + "'" + " is not a valid Application configuration file!");
}

// QStringLiteral lays the text out at compile time, so a fixed message needs no conversion when
// the error is raised.
EModbusAddressError EModbusAddressError::Create() {
    return EModbusAddressError(QStringLiteral("Invalid modbus Address"));
}

// Decryption and encryption differ in the text alone; a handler for EXMLBaseEncrypt takes both.
EXMLBaseEncrypt EXMLBaseEncrypt::CreateDecrypt() {
    return EXMLBaseEncrypt(QStringLiteral("Decryption Method Not Supported"));
}

EXMLBaseEncrypt EXMLBaseEncrypt::CreateEncrypt() {
    return EXMLBaseEncrypt(QStringLiteral("Encryption Method Not Supported"));
}

// The name appears as passed: a relative path is not made absolute, so the caller decides how much
// the user sees.
EFileDoesNotExist EFileDoesNotExist::Create(const QString& fileName) {
    return EFileDoesNotExist("File '" + fileName + "' does not exist");
}

EProjectPassword EProjectPassword::Create() {
    return EProjectPassword(QStringLiteral("Incorrect Password"));
}

ENetworkDestinationIPAddressNotFound ENetworkDestinationIPAddressNotFound::Create() {
    return ENetworkDestinationIPAddressNotFound(QStringLiteral("IP Address Not Found"));
}

// Nothing is checked here. Finding the duplicate, or in CreateTooShort the short name, is up to
// the caller.
EUnit_Name EUnit_Name::CreateDuplicate() {
    return EUnit_Name(QStringLiteral("There is already a unit with this name!"));
}

EUnit_Name EUnit_Name::CreateTooShort() {
    return EUnit_Name(QStringLiteral("Unit name is too short"));
}

// The parameter has no name because nothing is read from the object, so a null pointer does no
// harm.
ENotAUnit ENotAUnit::Create(const TObject*) {
    return ENotAUnit(QStringLiteral("Object is not a TUnit"));
}

// Expects the limit itself, not the number of blocks present: with 8 the text says that no more
// than '8' are possible.
ESensBLimit ESensBLimit::Create(int maximum) {
    return ESensBLimit("No more than '" + QString::number(maximum) + "' Sensitivity Blocks maybe created");
}

ESensBVal ESensBVal::Create() {
    return ESensBVal(QStringLiteral("Invalid 'Sensitivity Value' value"));
}

// The number is that of the other block, the one already in the way, not of the block being
// edited.
ESensOverlap ESensOverlap::Create(int block) {
    return ESensOverlap("This Sensitivity block overlaps with block number " + QString::number(block));
}

EUFOverlap EUFOverlap::Create(int block) {
    return EUFOverlap("This Fail Safe block overlaps with block number " + QString::number(block));
}

EUnitXMLConfigReadError EUnitXMLConfigReadError::CreateMsg(const QString& text) {
    // Without a text of its own the error would show an empty box, so a general sentence steps in.
    return EUnitXMLConfigReadError(text.isEmpty() ? QStringLiteral("Error reading configuration file")
                                                  : text);
}

EUnitXMLConfigReadError EUnitXMLConfigReadError::CreateFileLoad() {
    return EUnitXMLConfigReadError(QStringLiteral("File load error"));
}

// The caller names the expected kind of file, so one function serves different configuration
// types.
EUnitXMLConfigReadError EUnitXMLConfigReadError::CreateWrongType(const QString& fileName,
                                                                 const QString& typeName) {
    return EUnitXMLConfigReadError("'" + fileName + kCrLf + " is not an " + typeName + " Configuration File");
}

EMappingsNames EMappingsNames::Create(int count) {
    // A count of 1 gives the singular sentence, which has no number; 0 or less would give it too.
    // From 2 on the number leads, as in "3 mappings have names".
    if (count < 2)
        return EMappingsNames(QStringLiteral("A mapping has a name that is to long!"));
    return EMappingsNames(QString::number(count) + " mappings have names that are to long!");
}

// The limit stands in the first line and its consequence after a blank one, so the reason is read
// before the refusal.
EMappingsLimit EMappingsLimit::Create(int maximum) {
    return EMappingsLimit("Maximum number of mappings (" + QString::number(maximum) + ") Reached" + kCrLf +
                          kCrLf + "Can not add a mapping of this mapping type");
}

EMappingName EMappingName::Create() {
    return EMappingName(QStringLiteral("The mapping name is to long!"));
}

EMapping2NotMesh EMapping2NotMesh::Create() {
    return EMapping2NotMesh(QStringLiteral("Not a Meshing mapping"));
}

EMapping2NotKavro EMapping2NotKavro::Create() {
    return EMapping2NotKavro(QStringLiteral("Not an Kavro mapping"));
}

// Like EMappingsLimit this expects the limit, but the two classes share no base below EProject.
EModbusTCPLimit EModbusTCPLimit::Create(int maximum) {
    return EModbusTCPLimit("Maximum of " + QString::number(maximum) + " mappings reached");
}

// The field name comes last, so an empty one still leaves a readable message.
ExceptionFieldIsNull ExceptionFieldIsNull::Create(const QString& fieldName) {
    return ExceptionFieldIsNull("Field is Null " + fieldName);
}

ENoFreeIPAddress ENoFreeIPAddress::Create() {
    return ENoFreeIPAddress(QStringLiteral("No more available Radio IP Addresses"));
}

EUserAbort EUserAbort::Create() {
    return EUserAbort(QStringLiteral("User Abort"));
}

EMACAddressStr EMACAddressStr::Create() {
    return EMACAddressStr(QStringLiteral("Invalid MAC Address"));
}
