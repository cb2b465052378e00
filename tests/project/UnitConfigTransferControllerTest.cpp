/*
 * Carries a module's configuration between files, in-memory texts and units with a programming
 * controller in between. Each flow starts with the controller's CheckForRead or CheckForWrite on
 * the module's bytes and goes on only after mrOk. A load gets the controller as an argument, while
 * writing, merging and parsing find it in the format. FExisting is the unit written from, and also
 * the one that a fresh unit is to replace.
 */
#include "ProgCntrlTestSupport.h"

#include "platform/LockedFile.h"

#include <gtest/gtest.h>

// A unit's files and downloaded texts through the shipped D8M programming controller.
class UnitConfigTransferControllerTest : public ProgCntrlTest {
protected:
    // A radio module's file with a group the program does not know, first below the root.
    QByteArray Module() {
        QByteArray text = WriteModule(*ModuleUnit(QStringLiteral("192.168.50.7"), 4321), 257);
        const QByteArray root = "<group name=\"D8Config\">";
        // Position plus length of the root tag is the first byte behind it, which makes Firmware
        // the first child. The tag has to occur in exactly this spelling, since a miss gives -1
        // and a wrong offset.
        return text.insert(text.indexOf(root) + root.size(),
                           "<group name=\"Firmware\"><item name=\"Build\"><val>77</val></item></group>");
    }
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = PathOf(name);
        WriteFileAtomically(path, bytes);
        return path;
    }
};

TEST_F(UnitConfigTransferControllerTest, AFileLoadsThroughTheControllerIntoTheReplacingUnit) {
    const QByteArray module = Module();
    QString path = WriteFile(QStringLiteral("module.xml"), module);
    auto fresh = FreshUnit();
    auto controller = Controller(fresh.get(), FExisting);
    ASSERT_EQ(controller->CheckForRead(nullptr, InfoOf(module)), mrOk);
    // Requests from the check are dropped, so the empty list below speaks for the load alone.
    FUi.Clear();
    EXPECT_TRUE(fresh->LoadConfigurationFile(nullptr, path, controller.get(), false));
    EXPECT_TRUE(FUi.Requests().isEmpty());
    EXPECT_EQ(fresh->RadioNetworkID(), Text(FDefault, QStringLiteral("NetworkID")));
    EXPECT_EQ(fresh->Radio()->GetIPAddressStr(), "192.168.50.7");
}

TEST_F(UnitConfigTransferControllerTest, ProgrammingMergesThroughTheControllerIntoFilesAndTexts) {
    const QByteArray module = Module();
    auto controller = Controller(FExisting, nullptr);
    ASSERT_EQ(controller->CheckForWrite(nullptr, Format(257, nullptr), InfoOf(module)), mrOk);
    const TXMLConfigFormat format = Format(257, controller.get());

    QString path = WriteFile(QStringLiteral("module.xml"), module);
    EXPECT_TRUE(FExisting->WriteToConfigurationFile(nullptr, path, false, format));
    // File and text start from the same bytes, so one loop can hold both routes to the same
    // result.
    QByteArray text = module;
    EXPECT_TRUE(FExisting->MergeIntoDownloadedConfiguration(nullptr, text, format));
    for (const QByteArray& bytes : {FileBytes(path), text}) {
        EXPECT_EQ(ItemText(bytes, {QStringLiteral("Firmware")}, "Build"), "77") << "unknown elements stay";
        EXPECT_EQ(ItemText(bytes, {QStringLiteral("identification")}, "DeviceName"),
                  FExisting->GetUnitName());
        EXPECT_EQ(ItemText(bytes, {QStringLiteral("networking"), QStringLiteral("er0")}, "SystemAddress"),
                  "4321");
    }

    auto fresh = FreshUnit();
    auto reader = Controller(fresh.get(), FExisting);
    ASSERT_EQ(reader->CheckForRead(nullptr, InfoOf(text)), mrOk);
    EXPECT_TRUE(fresh->ParseDownloadedConfiguration(nullptr, text, Format(257, reader.get())));
    EXPECT_EQ(fresh->GetUnitName(), FExisting->GetUnitName());
    EXPECT_EQ(fresh->RadioNetworkID(), FExisting->RadioNetworkID());
}
