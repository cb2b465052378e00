/*
 * Pins down the exception classes: the exact text each factory produces and the parent recorded in
 * each class reference. The first test throws for real and examines what is caught, which covers
 * message and class together. The second goes through classes that have no fixed text and compares
 * the links alone. Parents are compared by address, so the class references must be the one shared
 * object per class and never copies.
 */
#include "foundation/Exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>

namespace {

// One expectation: a function that throws, the direct parent of the thrown class, and the full
// message. The parent is held as a reference because its address is what gets compared.
struct Case {
    std::function<void()> raise;
    const TClassRef& parent;
    QString message;
};

} // namespace

TEST(Exceptions, FixedMessagesAndParents) {
    // The messages use this pair on each platform, so it is spelled out rather than taken from the
    // system.
    const QString crlf = QStringLiteral("\r\n");
    // Texts are compared character by character, spelling and spacing included, so a reworded
    // message has to be changed here too. Several rows mark a choice made inside a factory.
    // CreateError takes the text from a standard exception and from the program's own kind alike.
    // CreateMsg falls back to a fixed text when given an empty one. The count passed to
    // EMappingsNames picks the wording: 0 and 1 give the singular sentence, 3 gives "3 mappings
    // have names". ENotAUnit accepts a null object.
    const Case cases[] = {
        {[] { throw EApplicationXMLLoad::CreateError("a.bin", std::runtime_error("boom")); },
         EApplicationLoad::ClassRef(),
         "Application configuration file error " + crlf + crlf + "File name: 'a.bin'" + crlf + crlf +
             "    Error: boom"},
        {[] { throw EApplicationXMLLoad::CreateError("a.bin", EConvertError("bad")); },
         EApplicationLoad::ClassRef(),
         "Application configuration file error " + crlf + crlf + "File name: 'a.bin'" + crlf + crlf +
             "    Error: bad"},
        {[] { throw EApplicationXMLLoad::CreateMissing("x"); }, EApplicationLoad::ClassRef(),
         "Application configuration file is missing!" + crlf + crlf + "File name: 'x'"},
        {[] { throw EApplicationCfgLoad::Create("f"); }, EApplicationLoad::ClassRef(),
         "'f' is not a valid Application configuration file!"},
        {[] { throw EXMLBaseEncrypt::CreateDecrypt(); }, EXMLBase::ClassRef(),
         "Decryption Method Not Supported"},
        {[] { throw EXMLBaseEncrypt::CreateEncrypt(); }, EXMLBase::ClassRef(),
         "Encryption Method Not Supported"},
        {[] { throw EFileDoesNotExist::Create("p"); }, EXMLBase::ClassRef(), "File 'p' does not exist"},
        {[] { throw EProjectPassword::Create(); }, EProject::ClassRef(), "Incorrect Password"},
        {[] { throw ENetworkDestinationIPAddressNotFound::Create(); }, EProject::ClassRef(),
         "IP Address Not Found"},
        {[] { throw EUnit_Name::CreateDuplicate(); }, EUnit::ClassRef(),
         "There is already a unit with this name!"},
        {[] { throw EUnit_Name::CreateTooShort(); }, EUnit::ClassRef(), "Unit name is too short"},
        {[] { throw ENotAUnit::Create(nullptr); }, EUnit::ClassRef(), "Object is not a TUnit"},
        {[] { throw ESensBLimit::Create(8); }, ESensitivityBlock::ClassRef(),
         "No more than '8' Sensitivity Blocks maybe created"},
        {[] { throw ESensBVal::Create(); }, ESensitivityBlock::ClassRef(),
         "Invalid 'Sensitivity Value' value"},
        {[] { throw ESensOverlap::Create(3); }, ESensitivityBlock::ClassRef(),
         "This Sensitivity block overlaps with block number 3"},
        {[] { throw EUFOverlap::Create(2); }, EUpdateFailure::ClassRef(),
         "This Fail Safe block overlaps with block number 2"},
        {[] { throw EUnitXMLConfigReadError::CreateMsg(""); }, EUnitXMLConfig::ClassRef(),
         "Error reading configuration file"},
        {[] { throw EUnitXMLConfigReadError::CreateMsg("x"); }, EUnitXMLConfig::ClassRef(), "x"},
        {[] { throw EUnitXMLConfigReadError::CreateFileLoad(); }, EUnitXMLConfig::ClassRef(),
         "File load error"},
        {[] { throw EUnitXMLConfigReadError::CreateWrongType("c.xml", "D8"); }, EUnitXMLConfig::ClassRef(),
         "'c.xml" + crlf + " is not an D8 Configuration File"},
        {[] { throw EMappingsNames::Create(0); }, EMappings::ClassRef(),
         "A mapping has a name that is to long!"},
        {[] { throw EMappingsNames::Create(1); }, EMappings::ClassRef(),
         "A mapping has a name that is to long!"},
        {[] { throw EMappingsNames::Create(3); }, EMappings::ClassRef(),
         "3 mappings have names that are to long!"},
        {[] { throw EMappingsLimit::Create(16); }, EMappings::ClassRef(),
         "Maximum number of mappings (16) Reached" + crlf + crlf +
             "Can not add a mapping of this mapping type"},
        {[] { throw EMappingName::Create(); }, EMapping2::ClassRef(), "The mapping name is to long!"},
        {[] { throw EMapping2NotMesh::Create(); }, EMapping2::ClassRef(), "Not a Meshing mapping"},
        {[] { throw EMapping2NotKavro::Create(); }, EMapping2::ClassRef(), "Not an Kavro mapping"},
        {[] { throw EModbusTCPLimit::Create(32); }, EModbusTCP::ClassRef(), "Maximum of 32 mappings reached"},
        {[] { throw ExceptionFieldIsNull::Create("Name"); }, ExceptionField::ClassRef(),
         "Field is Null Name"},
        {[] { throw ENoFreeIPAddress::Create(); }, Exception::ClassRef(),
         "No more available Radio IP Addresses"},
        {[] { throw EUserAbort::Create(); }, Exception::ClassRef(), "User Abort"},
        {[] { throw EMACAddressStr::Create(); }, EMACAddress::ClassRef(), "Invalid MAC Address"},
        {[] { throw EModbusAddressError::Create(); }, Exception::ClassRef(), "Invalid modbus Address"},
        {[] { throw EXMLRefCond("c"); }, EXMLRefQuery::ClassRef(), "c"},
        {[] { throw EStringFieldLength("s"); }, EStringField::ClassRef(), "s"},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
            // Reached when the function returned normally. The loop then goes on, so one run
            // reports each failing row.
            ADD_FAILURE() << "nothing raised";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
            // The direct parent is compared, not just some ancestor: a class moved one level up or
            // down the tree fails even if its message stays the same. The class name is printed
            // because rows can share a message.
            EXPECT_EQ(e.ClassType().ClassParent(), &c.parent) << e.ClassName().toStdString();
        }
    }
}

TEST(Exceptions, ClassesWithoutFixedTextsHaveTheirParents) {
    // Each row gives a class and its direct parent, held as references so that no class reference
    // is copied. Read together, the rows form chains: EUnitXMLConfig leads to EUnitConfig, EUnit,
    // EProject and finally Exception. Unit, mapping and Modbus TCP errors thus all descend from
    // EProject, while address and field errors hang directly below Exception or a small base of
    // their own. Moving a class changes which general handler is meant to receive it.
    const std::pair<const TClassRef&, const TClassRef&> tree[] = {
        {EApplication::ClassRef(), Exception::ClassRef()},
        {ETessoraGeneral::ClassRef(), EApplication::ClassRef()},
        {EApplicationLoad::ClassRef(), EApplication::ClassRef()},
        {EProgrammingController::ClassRef(), Exception::ClassRef()},
        {EDataBase::ClassRef(), Exception::ClassRef()},
        {EXMLBase::ClassRef(), Exception::ClassRef()},
        {EProjectXML::ClassRef(), EXMLBase::ClassRef()},
        {EProjectLoadXML::ClassRef(), EProjectXML::ClassRef()},
        {EProject::ClassRef(), Exception::ClassRef()},
        {EUnrecognisedUnitType::ClassRef(), EProject::ClassRef()},
        {EProject_Name::ClassRef(), EProject::ClassRef()},
        {EUnit::ClassRef(), EProject::ClassRef()},
        {ESensitivityBlock::ClassRef(), EUnit::ClassRef()},
        {EUpdateFailure::ClassRef(), EUnit::ClassRef()},
        {EUnitConfig::ClassRef(), EUnit::ClassRef()},
        {EUnitXMLConfig::ClassRef(), EUnitConfig::ClassRef()},
        {EMappings::ClassRef(), EProject::ClassRef()},
        {EMapping2::ClassRef(), EMappings::ClassRef()},
        {EModbusTCP::ClassRef(), EProject::ClassRef()},
        {EModbusTCPMapping::ClassRef(), EModbusTCP::ClassRef()},
        {EField::ClassRef(), Exception::ClassRef()},
        {ExceptionField::ClassRef(), Exception::ClassRef()},
        {EXMLReference::ClassRef(), Exception::ClassRef()},
        {EXMLRefView::ClassRef(), EXMLReference::ClassRef()},
        {ED8CommsNoLoginPrompt::ClassRef(), Exception::ClassRef()},
        {EIPAddress::ClassRef(), Exception::ClassRef()},
        {EIPAddressStr::ClassRef(), EIPAddress::ClassRef()},
        {EMACAddress::ClassRef(), Exception::ClassRef()},
        {EBooleanValue::ClassRef(), Exception::ClassRef()},
        {EDFMDefObject::ClassRef(), Exception::ClassRef()},
    };
    // A mismatch does not stop the loop, and the printed name tells which row is wrong.
    for (const auto& [cls, parent] : tree)
        EXPECT_EQ(cls.ClassParent(), &parent) << cls.ClassName().toStdString();
    // The name is checked as text as well, since the rows above compare addresses and would not
    // notice a wrong name.
    EXPECT_EQ(EBooleanValue::ClassRef().ClassName(), QStringLiteral("EBooleanValue"));
    // A class without a factory takes its message from the constructor and adds nothing to it.
    EXPECT_EQ(EDFMDefObject("m").Message(), QStringLiteral("m"));
}
