/*
 * Checks the mapping classes from single objects up to whole units. The first tests build mappings
 * without a parent and look at their kinds, message rates and fields. The MappingTest cases add
 * mappings to the lists of units in a project, then follow the values into the rows of the module
 * file and back, and into the register uses of the units involved. TableRows and TableSize parse
 * the written bytes again, so those checks see the file and not the objects. Two small helper
 * classes step into the write and the add to test an override and a failure.
 */
#include "mappings/Mapping2Object.h"

#include "MappingTestSupport.h"

#include "foundation/Exceptions.h"
#include "objectmodel/AddressFields.h"
#include "objectmodel/FieldListDynamic.h"
#include "objectmodel/IntegerFields.h"
#include "objectmodel/ProgrammingController.h"
#include "project/IPAddressInformationObject.h"

#include "common/Raised.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Builds a mapping with no parent, so it belongs to no list and no unit. That is enough for tests
// that need just the class and its fields.
template <class T> std::unique_ptr<T> Loose() {
    return TObjectBasic::BuildWithParent<T>(nullptr);
}

// The cells of each row of the table in the "KAVROMesh" group, each row as its "val" texts joined by ",".
QStringList TableRows(const QByteArray& bytes, const QString& table) {
    TXMLConfig document(nullptr);
    document.LoadFromBytes(bytes);
    // The group and the table are both found by element name and then by their name text, so the
    // order of the tables in the file does not matter here.
    const TXmlNode group = TXMLBase::FindNamedChild(document.DocumentElement(), QStringLiteral("group"), true,
                                                    true, 0, "KAVROMesh");
    const TXmlNode node = TXMLBase::FindNamedChild(group, QStringLiteral("table"), true, true, 0, table);
    QStringList rows;
    for (const TXmlNode& row : TXMLBase::GetChildElementsByName(node, QStringLiteral("tr"), true, 0)) {
        QStringList cells;
        for (const TXmlNode& cell : TXMLBase::GetChildElementsByName(row, QStringLiteral("val"), true, 0))
            cells.append(TXMLBase::ReadCDataText(cell));
        rows.append(cells.join(QLatin1Char(',')));
    }
    return rows;
}

// The table element's attributes "ncols" and "maxrows".
QString TableSize(const QByteArray& bytes, const QString& table) {
    TXMLConfig document(nullptr);
    document.LoadFromBytes(bytes);
    const TXmlNode group = TXMLBase::FindNamedChild(document.DocumentElement(), QStringLiteral("group"), true,
                                                    true, 0, "KAVROMesh");
    const TXmlNode node = TXMLBase::FindNamedChild(group, QStringLiteral("table"), true, true, 0, table);
    // Joined with a slash: the write table of format 257 gives "15/200".
    return node.AttributeValue(QStringLiteral("ncols")) + "/" +
           node.AttributeValue(QStringLiteral("maxrows"));
}

} // namespace

// ---- kinds and traffic ----

TEST(MappingKinds, NumbersTextsAndVariants) {
    // A mesh kind is its plain kind plus 3: 2, 3 and 4 become 5, 6 and 7. In this table the two
    // reads, 3 and 6, are the kinds that do not write, so the base mapping's 255 counts as
    // writing. Its register limit of -1 means that it has none. Kinds 4 and 7 share one text, so a
    // text does not lead back to its kind.
    const struct {
        std::unique_ptr<TMapping2> Mapping;
        int Kind;
        const char* Text;
        bool Mesh;
        bool Writing;
        int MaxRegisters;
    } cases[] = {
        {Loose<TMapping2>(), 255, "", false, true, -1},
        {Loose<TMappingBlockWrite>(), 2, "Write Block", false, true, 1024},
        {Loose<TMappingBlockRead>(), 3, "Read Block", false, false, 1024},
        {Loose<TMappingGatherScatter>(), 4, "Gather/Scatter", false, true, 32},
        {Loose<TMappingBlockWriteMesh>(), 5, "Write", true, true, 1024},
        {Loose<TMappingBlockReadMesh>(), 6, "Read", true, false, 1024},
        {Loose<TMappingGatherScatterMesh>(), 7, "Gather/Scatter", true, true, 32},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.Mapping->GetKind(), c.Kind);
        EXPECT_EQ(MappingKindText(c.Kind), QLatin1String(c.Text)) << c.Kind;
        EXPECT_EQ(c.Mapping->IsMesh(), c.Mesh) << c.Kind;
        EXPECT_EQ(IsWritingMappingKind(c.Kind), c.Writing) << c.Kind;
        EXPECT_EQ(c.Mapping->GetMaxRegisterCount(), c.MaxRegisters) << c.Kind;
    }
    // Kinds 1 and 8 have texts but no mapping class in the table above, so they are checked by
    // number.
    EXPECT_EQ(MappingKindText(1), "IO");
    EXPECT_EQ(MappingKindText(8), "Poll");
}

TEST(MappingTraffic, PeriodMeshAndAcknowledgement) {
    // The rate is 60 divided by the period, doubled for a mesh mapping and doubled again for a
    // mesh write with acknowledgement. A mesh write every 30 seconds gives 2 * 2 * 2 = 8, and
    // every 600 seconds without acknowledgement 0.1 * 2 = 0.2. On a plain mapping the
    // acknowledgement adds nothing. A period of 0 gives 0 instead of a division by zero, and the
    // base mapping gives 0 even with a period.
    const struct {
        std::unique_ptr<TMapping2> Mapping;
        int Period;
        bool Ack;
        double PerMinute;
    } cases[] = {
        {Loose<TMappingBlockWrite>(), 0, true, 0},         {Loose<TMappingBlockRead>(), 0, false, 0},
        {Loose<TMappingGatherScatter>(), 0, true, 0},      {Loose<TMappingBlockWriteMesh>(), 0, true, 0},
        {Loose<TMappingBlockReadMesh>(), 0, false, 0},     {Loose<TMappingGatherScatterMesh>(), 0, true, 0},
        {Loose<TMappingBlockWrite>(), 30, true, 2},        {Loose<TMappingBlockWrite>(), 600, false, 0.1},
        {Loose<TMappingBlockRead>(), 30, false, 2},        {Loose<TMappingBlockWriteMesh>(), 30, true, 8},
        {Loose<TMappingBlockWriteMesh>(), 600, true, 0.4}, {Loose<TMappingBlockWriteMesh>(), 600, false, 0.2},
        {Loose<TMappingBlockReadMesh>(), 30, false, 4},    {Loose<TMappingGatherScatterMesh>(), 60, true, 4},
        {Loose<TMappingGatherScatter>(), 60, true, 1},     {Loose<TMapping2>(), 60, false, 0},
    };
    for (const auto& c : cases) {
        c.Mapping->SetUpdatePeriod(c.Period);
        // Ack belongs to TMappingOut. For a mapping of another class the cast gives null and the
        // column is not applied.
        if (auto* out = dynamic_cast<TMappingOut*>(c.Mapping.get()))
            out->SetAck(c.Ack);
        // Rates such as 0.1 and 0.4 have no exact binary form, so the comparison allows for the
        // last bits.
        EXPECT_DOUBLE_EQ(c.Mapping->GetMessagesPerMinute(), c.PerMinute)
            << c.Mapping->GetKind() << " at " << c.Period;
    }
}

TEST(MappingFields, PeriodAtCreationTheRestOnReset) {
    // A mapping that is built but not reset is only half set up: its period is already 600, but it
    // is disabled and its COS delay is 0. Code that builds one directly has to call
    // DoResetToDefaults to get the other defaults.
    auto write = Loose<TMappingGatherScatterMesh>();
    EXPECT_EQ(write->GetUpdatePeriod(), 600);
    EXPECT_FALSE(write->GetEnabled()) << "not reset yet";
    EXPECT_EQ(write->GetCOSDelay(), 0);
    write->DoResetToDefaults(false, nullptr);
    EXPECT_TRUE(write->GetEnabled());
    EXPECT_EQ(write->GetCOSDelay(), 1);
    // Local 0 with remote -1 is how an empty pair looks; later tests use these two values to
    // recognise unused slots. Pairs are numbered from 1 to 32.
    EXPECT_EQ(write->GetLocalReg(1), 0);
    EXPECT_EQ(write->GetRemoteReg(32), -1);
    EXPECT_EQ(write->GetDestinationIPAddress(), 0u);
    auto read = Loose<TMappingBlockRead>();
    read->DoResetToDefaults(false, nullptr);
    EXPECT_EQ(read->GetResponseTimeout(), 15);
    EXPECT_EQ(read->GetCount(), 1);

    // Only the variant's destination carries an element name.
    const struct {
        std::unique_ptr<TMapping2> Mapping;
        const char* Columns;
        const char* Tags;
    } cases[] = {
        {Loose<TMappingBlockWriteMesh>(),
         "Enabled,Name,DestinationMesh,Ack,Invert,UpdatePeriod,UpdateOffset,COSDelay,COSEnabled,"
         "COSResetsUpdateTimer,ForceReg,FailReg,RegLocal,RegRemote,Count",
         "Enabled,Name,DstIPAddress,Ack,Invert,UpdatePeriod,UpdateOffset,COSDelay,COSEnabled,"
         "COSResetsUpdateTimer,ForceReg,FailReg,FirstLocalReg,FirstRemoteReg,RegCount,IPDeviceID"},
        {Loose<TMappingBlockRead>(),
         "Enabled,Name,Destination,Invert,UpdatePeriod,UpdateOffset,ResponseTimeout,ForceReg,FailReg,"
         "RegLocal,"
         "RegRemote,Count",
         "Enabled,Name,DstAddress,Invert,UpdatePeriod,UpdateOffset,ResponseTimeout,ForceReg,FailReg,"
         "FirstLocalReg,FirstRemoteReg,RegCount"},
    };
    const TXMLConfigFormat format = Format(257);
    // One pass collects two views of the same fields: the columns of a module file row in format
    // 257, and the element names of the fields that have one. They need not match. The mesh write
    // has 15 columns but 16 names, as IPDeviceID has an element name without being a column. The
    // order of the columns is the order of the cells in a row.
    for (const auto& c : cases) {
        QStringList columns;
        QStringList tags;
        for (int i = 0; i < c.Mapping->FieldList()->Count(); ++i) {
            TFieldDynamic* field = c.Mapping->FieldList()->GetField(i);
            if (field->InCfgFormat(format))
                columns.append(field->FieldName());
            if (!field->XMLDBTag().isEmpty())
                tags.append(field->XMLDBTag());
        }
        EXPECT_EQ(columns.join(','), QLatin1String(c.Columns));
        EXPECT_EQ(tags.join(','), QLatin1String(c.Tags));
    }
    auto scatter = Loose<TMappingGatherScatter>();
    // Twelve leading columns and 32 pairs of two make 12 + 64 = 76. Format 256 has no Enabled and
    // no Name column, which leaves 74. The pairs follow the leading fields with local and remote
    // in turn, so the first pair sits at indexes 12 and 13.
    EXPECT_EQ(scatter->FieldList()->CountCfgFields(format), 76);
    EXPECT_EQ(scatter->FieldList()->CountCfgFields(Format(256)), 74);
    EXPECT_EQ(scatter->FieldList()->GetField(12)->FieldName(), "LReg1");
    EXPECT_EQ(scatter->FieldList()->GetField(13)->FieldName(), "RReg1");
    EXPECT_EQ(AsFieldInteger(scatter->FindField("RReg5"))->Maximum(), 49999);
    // The minimum of 1 puts the empty value 0 outside the range of a local register, which matters
    // when rows are written.
    EXPECT_EQ(AsFieldInteger(scatter->FindField("LReg5"))->Minimum(), 1);
}

// ---- assigning values ----

TEST_F(MappingTest, ValuesAreCheckedBeforeAnythingChanges) {
    TUnitD8M* a = AddUnit(QStringLiteral("A"));
    TUnitD8M* b = AddUnit(QStringLiteral("B"));
    TMappingBlockWriteMesh* write = AddWrite(*a, Radio(*b), 40001, 4, QStringLiteral("Pumps"));
    ASSERT_TRUE(write);
    const QString tooLong(32, QLatin1Char('x'));
    // The arguments differ from the values set above, so a partial assignment would show. The name
    // stands late in the argument list, yet it has to be checked before the destination, the count
    // or the enabled flag is touched.
    EXPECT_EQ(RaisedText([&] {
                  write->SetValuesMesh(nullptr, true, false, Address(1), 9, 9, 9, 9, 9, tooLong, 9, true,
                                       true, 9, 9, true);
              }),
              "EMappingName: The mapping name is to long!");
    EXPECT_EQ(write->GetName(), "Pumps");
    EXPECT_EQ(write->GetCount(), 4);
    EXPECT_TRUE(write->GetEnabled());
    EXPECT_EQ(write->GetDestinationReference(), b->GetCaption());

    // Each variant accepts its own setter alone: SetValues raises on a mesh mapping, and
    // SetValuesMesh raises on a plain one just below.
    EXPECT_EQ(RaisedText([&] {
                  write->SetValues(nullptr, true, false, nullptr, 9, 9, 9, 9, 9, "x", 9, true, true, 9, 9,
                                   true);
              }),
              "EMapping2NotKavro: Not an Kavro mapping");
    auto plain = Loose<TMappingGatherScatter>();
    EXPECT_EQ(RaisedText([&] {
                  plain->SetValuesMesh(nullptr, true, false, Address(1), 9, 9, {}, "x", 9, true, true, 9, 9,
                                       true);
              }),
              "EMapping2NotMesh: Not a Meshing mapping");
    EXPECT_EQ(Mappings(*a).BlockWriteMeshList()->Count(), 1);
    // The same name check applies when a mapping is added. The list still holds the one mapping
    // from the start, so the refused one is not left behind.
    EXPECT_THROW(AddWrite(*a, Radio(*b), 1, 1, tooLong), EMappingName);
    EXPECT_EQ(Mappings(*a).BlockWriteMeshList()->Count(), 1);
}

TEST_F(MappingTest, TheListsAddAndAssignEveryValue) {
    TUnitD8M* a = AddUnit(QStringLiteral("A"));
    TUnitD8M* b = AddUnit(QStringLiteral("B"));
    TMappings2& mappings = Mappings(*a);
    // Mind the argument order: the fail register comes before the force register and the remote
    // register before the local one, while the columns of a row have both the other way round. The
    // numbers all differ, so swapped arguments of these pairs would be noticed.
    TMappingBlockWriteMesh* write = mappings.BlockWriteMeshList()->AddMapping(
        nullptr, true, false, Radio(*b), 7, 8, 12, 40010, 40020, "W", 5, true, false, 3, 30, true);
    ASSERT_TRUE(write);
    EXPECT_EQ(QList<int>({write->GetInvert(), write->GetEnabled(), write->GetFailReg(), write->GetForceReg(),
                          write->GetCount(), write->GetRegRemote(), write->GetRegLocal(),
                          write->GetCOSDelay(), write->GetCOSResetsUpdateTimer(), write->GetCOSEnabled(),
                          write->GetUpdateOffset(), write->GetUpdatePeriod(), write->GetAck()}),
              QList<int>({1, 0, 7, 8, 12, 40010, 40020, 5, 1, 0, 3, 30, 1}));
    EXPECT_EQ(write->GetDestinationIPDeviceID(), "IPRadio0");
    EXPECT_EQ(write->GetDestinationUnit(), b);

    // Each pair is a local register followed by a remote one. Three pairs fill slots 1 to 3, and
    // slots 4 to 32 stay at the empty values 0 and -1.
    TMappingGatherScatterMesh* scatter = AddScatter(*a, Radio(*b), {{1, 40001}, {2, 40002}, {3, 40003}});
    ASSERT_TRUE(scatter);
    EXPECT_EQ(scatter->GetRegisterCount(), 3);
    EXPECT_EQ(scatter->GetLocalReg(3), 3);
    EXPECT_EQ(scatter->GetRemoteReg(3), 40003);
    EXPECT_EQ(scatter->GetLocalReg(4), 0) << "empty";
    EXPECT_EQ(scatter->GetRemoteReg(32), -1);
    EXPECT_EQ(scatter->GetPairs().size(), 3);

    // The plain lists take the destination from a unit-address field.
    auto older = TUnitBase::BuildForType<TUnitD8>(FProject->Units(), QStringLiteral("D8"));
    // The field carries both halves of a plain destination: its integer becomes the address 12,
    // and its display text becomes the reference to the unit.
    auto address = TFieldDynamic::BuildNamed<TFieldIntegerID>(nullptr, QStringLiteral("To"));
    address->SetAsInteger(12);
    address->SetDisplayText(b->GetCaption());
    // List() returns a more general list type, so a cast is needed to reach the AddMapping of the
    // block reads.
    auto* plainList = dynamic_cast<TMappingsBlockRead*>(older->Mappings()->List(TMappings2::BlockRead));
    ASSERT_TRUE(plainList);
    TMappingBlockRead* read =
        plainList->AddMapping(nullptr, false, true, address.get(), 0, 0, 6, 30001, 40001, "R", 20, 1, 60);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetDestinationAddress(), 12);
    EXPECT_EQ(read->GetDestinationReference(), b->GetCaption());
    EXPECT_EQ(read->GetResponseTimeout(), 20);
    EXPECT_EQ(read->GetCount(), 6);
}

// ---- the module configuration row ----

TEST_F(MappingTest, RowsHoldTheColumnsOfTheirFormat) {
    TUnitD8M* a = AddUnit(QStringLiteral("A"));
    TUnitD8M* b = AddUnit(QStringLiteral("B"));
    b->Radio()->SetIPAddressValue(0xC0A83207); // 192.168.50.7
    Mappings(*a).BlockWriteMeshList()->AddMapping(nullptr, true, false, Radio(*b), 7, 8, 12, 40010, 40020,
                                                  "W", 5, true, false, 3, 30, true);
    Mappings(*a).BlockReadMeshList()->AddMapping(nullptr, false, true, Address(0x0A000001), 2, 0, 4, 30001,
                                                 40050, "R", 20, 1, 60);
    AddScatter(*a, Address(TMapping2::LocalHost), {{1, 40001}, {2, 40002}});

    // An empty pair's local register lies outside its range: the cell takes the default.
    const QString scatterTail = "1,40001,2,40002" + QString(",0,-1").repeated(30);
    // Format 257 puts the Enabled and Name cells in front and leaves the others alone, so each
    // table grows by two columns: 13 to 15, 10 to 12 and 74 to 76. The write W is disabled, yet it
    // has a row in both formats. Its cells run force 8, fail 7, local 40020, remote 40010, count
    // 12, unlike the order of the arguments above. Two used pairs and thirty empty ones fill the
    // scatter row.
    const struct {
        std::int32_t Version;
        const char* Write;
        const char* Read;
        QString Scatter;
        const char* Sizes;
    } cases[] = {
        {256, "192.168.50.7,1,1,30,3,5,0,1,8,7,40020,40010,12", "10.0.0.1,0,60,1,20,0,2,40050,30001,4",
         "127.0.0.1,0,0,600,0,1,0,0,0,0," + scatterTail, "13/200,10/200,74/200"},
        {257, "0,W,192.168.50.7,1,1,30,3,5,0,1,8,7,40020,40010,12",
         "1,R,10.0.0.1,0,60,1,20,0,2,40050,30001,4", "1,G,127.0.0.1,0,0,600,0,1,0,0,0,0," + scatterTail,
         "15/200,12/200,76/200"},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = Write(*a, c.Version);
        EXPECT_EQ(TableRows(bytes, "WriteMapping").join('|').toStdString(), c.Write) << c.Version;
        EXPECT_EQ(TableRows(bytes, "ReadMapping").join('|').toStdString(), c.Read) << c.Version;
        EXPECT_EQ(TableRows(bytes, "ScatterMapping").join('|').toStdString(), c.Scatter.toStdString())
            << c.Version;
        EXPECT_EQ(TableSize(bytes, "WriteMapping") + "," + TableSize(bytes, "ReadMapping") + "," +
                      TableSize(bytes, "ScatterMapping"),
                  QLatin1String(c.Sizes));
    }
}

namespace {

// A controller that claims the mesh destination cells (the network override).
class TDestinationController : public TProgrammingController {
public:
    // Claims by field name, so the destination of any mesh mapping is taken, whatever its kind. An
    // object that is not a field makes the cast null and is refused.
    bool HandlesItem(TObjectBasic* object) override {
        const auto* field = dynamic_cast<TFieldDynamic*>(object);
        return field && field->FieldName() == QLatin1String("DestinationMesh");
    }
    // A claimed cell has to be added to the row here. Cells are read by position, so leaving it
    // out would move the later ones forward by one column.
    TXmlNode WriteCell(TFieldDynamic*, TXMLBase* document, const TXmlNode& rowNode, bool,
                       const TXMLConfigFormat&) override {
        const TXmlNode cell = document->AddChild(rowNode, QStringLiteral("val"), -1);
        document->WriteText(cell, QStringLiteral("10.9.9.9"));
        return cell;
    }
};

} // namespace

TEST_F(MappingTest, AClaimingControllerWritesTheDestinationCell) {
    TUnitD8M* a = AddUnit(QStringLiteral("A"));
    AddWrite(*a, Address(0x0A000001), 40001, 1, QStringLiteral("W"));
    TDestinationController controller;
    TXMLConfigFormat format = Format(257);
    // The format holds a plain pointer, so the controller must live until the write is done.
    format.Controller = &controller;
    TXMLConfig document(nullptr);
    document.LoadFromBytes("<group name=\"D8Config\"/>");
    Mappings(*a).WriteCfgContent(&document, document.DocumentElement(), true, format);
    EXPECT_TRUE(TableRows(document.SaveToBytes(), "WriteMapping").first().startsWith("1,W,10.9.9.9,0,"));
}

TEST_F(MappingTest, TheDestinationCellIsLookedUpWhenWritten) {
    TUnitD8M* a = AddUnit(QStringLiteral("A"));
    TUnitD8M* b = AddUnit(QStringLiteral("B"));
    TMappingBlockWriteMesh* write = AddWrite(*a, Radio(*b), 40001, 1, QStringLiteral("Pumps"));
    // The address changes after the mapping was added, and the row still shows the new one,
    // 0xC0A83209 or 192.168.50.9. The mapping holds a reference to the unit's interface, not a
    // copy of its address.
    b->Radio()->SetIPAddress(nullptr, 0xC0A83209);
    EXPECT_TRUE(TableRows(Write(*a, 257), "WriteMapping").first().startsWith("1,Pumps,192.168.50.9,"));
    EXPECT_TRUE(write->DestinationMeshField()->ModTags().contains("L")) << "the referenced interface changed";

    // Unit B still exists but has no interface with this ID, so the lookup fails at its second
    // step and the message can name the remote unit.
    write->SetDestinationIPDeviceID(QStringLiteral("eth9"));
    EXPECT_EQ(RaisedText([&] { Write(*a, 257); }),
              "Exception: Mapping destination IP Address lookup failure.\r\nIP Address Not Found\r\n\r\n"
              "Unit name    = 'A'\r\nMapping name = 'Pumps'\r\nRemote unit    'B'\r\n");

    // RemoveUnit hands over ownership, and the variable keeps the unit alive to the end of the
    // test. Being out of the project is enough for the lookup to fail at the unit, so the message
    // has no line for a remote unit.
    std::unique_ptr<TUnitBase> removed = FProject->Units()->RemoveUnit(b);
    EXPECT_EQ(RaisedText([&] { Write(*a, 257); }),
              "Exception: Mapping destination IP Address lookup failure.\r\nRemote unit not found\r\n\r\n"
              "Unit name    = 'A'\r\nMapping name = 'Pumps'\r\n");
}

TEST_F(MappingTest, RowsAreReadBackOnlyWhole) {
    TUnitD8M* a = AddUnit(QStringLiteral("A"));
    TXMLConfig document(nullptr);
    // Six pairs and 26 repeats make 32, so the row has all its 76 cells and its length is no
    // reason to refuse it. Pair 6 has local register 0, which ends the reading there; the pairs
    // behind it must be dropped although their numbers are valid.
    const QString pairs6 =
        "1,40001,2,40002,3,40003,4,40004,5,40005,0,40006" + QString(",7,40007").repeated(26);
    const QString pairs32 = [] {
        QString text;
        for (int i = 1; i <= 32; ++i)
            text += QString::number(i) + "," + QString::number(40000 + i) + (i < 32 ? "," : "");
        return text;
    }();
    const auto row = [](const QString& cells) {
        QString xml = "<tr>";
        for (const QString& cell : cells.split(','))
            xml += "<val>" + cell + "</val>";
        return xml + "</tr>";
    };
    // The twelve leading cells of a scatter row in format 257; with 64 register cells they make a
    // whole row.
    const QString head = QStringLiteral("1,G,192.168.50.7,0,0,600,0,1,0,0,0,0,");
    const QString text = "<group name=\"D8Config\"><group name=\"KAVROMesh\">"
                         "<table name=\"ScatterMapping\">" +
                         row(head + pairs6) + row(head + pairs32) + "</table><table name=\"WriteMapping\">" +
                         row("1,W,10.0.0.1,1") + "</table></group></group>";
    // The write row stops after four cells, where format 257 has fifteen columns. It stands in the
    // same document as the whole rows to show that it does not disturb them.
    document.LoadFromBytes(text.toUtf8());
    Mappings(*a).ReadFromCfg(&document, document.DocumentElement(), true, Format(257));

    TMappingsGatherScatterMesh* scatters = Mappings(*a).GatherScatterMeshList();
    ASSERT_EQ(scatters->Count(), 2);
    auto* partial = dynamic_cast<TMappingGatherScatter*>(scatters->Mapping(0));
    // Pairs 1 to 5 are kept. The loop then checks that each later slot is back at 0 and -1, so
    // nothing of the repeated 7 and 40007 remains.
    EXPECT_EQ(partial->GetRegisterCount(), 5);
    EXPECT_EQ(partial->GetRemoteReg(5), 40005);
    for (int pair = 6; pair <= 32; ++pair)
        EXPECT_EQ(QList<int>({partial->GetLocalReg(pair), partial->GetRemoteReg(pair)}), QList<int>({0, -1}))
            << pair;
    auto* whole = dynamic_cast<TMappingGatherScatter*>(scatters->Mapping(1));
    EXPECT_EQ(whole->GetRegisterCount(), 32);
    EXPECT_EQ(whole->GetRemoteReg(32), 40032);
    EXPECT_EQ(whole->GetDestinationIPAddress(), 0xC0A83207u);

    ASSERT_EQ(Mappings(*a).BlockWriteMeshList()->Count(), 1) << "a row is a mapping whatever its cells";
    auto* write = dynamic_cast<TMappingBlockWrite*>(Mappings(*a).BlockWriteMeshList()->Mapping(0));
    EXPECT_EQ(write->GetName(), "") << "four cells are no row of fifteen";
    EXPECT_NE(write->GetDestinationIPAddress(), 0x0A000001u);
}

// ---- register uses ----

TEST_F(MappingTest, RegisterUsesFollowTheMappings) {
    TUnitD8M* a = AddUnit(QStringLiteral("A"));
    TUnitD8M* b = AddUnit(QStringLiteral("B"));
    AddWrite(*a, Address(TMapping2::LocalHost), 40101, 2);
    // Two registers from 40101 are 40101 and 40102; 40103 guards against counting one too many.
    EXPECT_EQ(QList<int>({Uses(*a, 40101), Uses(*a, 40102), Uses(*a, 40103)}), QList<int>({1, 1, 0}))
        << "127.0.0.1 without reference is the own unit";
    AddWrite(*a, Radio(*b), 40201, 1);
    EXPECT_EQ(Uses(*b, 40201), 1) << "a write marks the destination";
    AddRead(*a, Radio(*b), 40301, 1);
    EXPECT_EQ(QList<int>({Uses(*a, 40301), Uses(*b, 40301)}), QList<int>({1, 0})) << "a read marks its own";
    // The middle pair has remote register 0 and marks nothing for it, but it does not end the list
    // either: 40403 from the third pair is still counted.
    AddScatter(*a, Radio(*b), {{1, 40401}, {2, 0}, {3, 40403}});
    EXPECT_EQ(QList<int>({Uses(*b, 40401), Uses(*b, 40403)}), QList<int>({1, 1}));
    AddWrite(*a, Address(0x0A000001), 40501, 1);
    EXPECT_EQ(Uses(*a, 40501) + Uses(*b, 40501), 0) << "no unit for a typed address";

    TMappingsBlockWriteMesh* writes = Mappings(*a).BlockWriteMeshList();
    // Index 1 is the write to 40201. The read and the scatter added in between went to their own
    // lists, so they do not shift it, and the local and the typed write remain.
    writes->DeleteAt(nullptr, 1, true);
    EXPECT_EQ(Uses(*b, 40201), 0) << "a delete releases first";
    EXPECT_EQ(writes->Count(), 2);
    // The two calls mirror each other over all lists of A, including uses held in unit B. After
    // removing and adding again the counts are back at 1, so nothing is counted twice.
    Mappings(*a).RemoveRegisterUses();
    EXPECT_EQ(QList<int>({Uses(*a, 40101), Uses(*a, 40301), Uses(*b, 40403)}), QList<int>({0, 0, 0}));
    Mappings(*a).AddRegisterUses();
    EXPECT_EQ(QList<int>({Uses(*a, 40101), Uses(*a, 40301), Uses(*b, 40403)}), QList<int>({1, 1, 1}));
}

namespace {

// A view of a list that fails on the item added notice.
class TFailingView : public TObject, public IConfigObjView {
public:
    // Throws on the item added notice, when the add is already under way and has something to
    // undo. Other kinds pass quietly, so a notice sent during the undoing does not raise a second
    // failure.
    TViewNotifyRoutine GetNotifyRoutine() override {
        return [](TObject*, const TViewNotification& record) {
            if (record.Kind == vnListItemAdded)
                throw std::runtime_error("view failed");
        };
    }
    QString GetViewName() const override { return QStringLiteral("failing"); }
};

} // namespace

TEST_F(MappingTest, AFailedAddReleasesItsUsesAndLeavesNoTrace) {
    TUnitD8M* a = AddUnit(QStringLiteral("A"));
    TUnitD8M* b = AddUnit(QStringLiteral("B"));
    TMappingsBlockWriteMesh* writes = Mappings(*a).BlockWriteMeshList();
    // Kept as text, since the node itself would change along with the list.
    const QString before = writes->XMLNode().Xml();
    TFailingView view;
    writes->RegisterView(&view);
    // Unlike an assertion, this check lets the test go on, so the view is unregistered on the next
    // line even if nothing was thrown.
    EXPECT_THROW(AddWrite(*a, Radio(*b), 40201, 3), std::runtime_error);
    writes->UnregisterView(&view);
    EXPECT_EQ(writes->Count(), 0);
    EXPECT_EQ(Uses(*b, 40201), 0);
    EXPECT_EQ(writes->XMLNode().Xml(), before) << "its element went with it";
    // The same add without the failing view must now work. Three registers from 40201 end at
    // 40203, and its count of 1 shows that the failed attempt left no use behind.
    ASSERT_TRUE(AddWrite(*a, Radio(*b), 40201, 3));
    EXPECT_EQ(Uses(*b, 40203), 1);
}
