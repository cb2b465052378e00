#include "ViewBasesTestSupport.h"

#include "views/ViewBuilder.h"

namespace {

// A control with a class name of its own.
class TNamedBox : public QWidget, public TObject {
    T_DECLARE_CLASS(TNamedBox)
public:
    explicit TNamedBox(QWidget* parent = nullptr, const QString& name = QStringLiteral("Designed"))
        : QWidget(parent) {
        setObjectName(name);
    }
};
T_DEFINE_CLASS(TNamedBox, TObject)

class ViewNaming : public ViewBasesTest {};

} // namespace

TEST(ViewBuilder, StripClassPrefix) {
    EXPECT_EQ(StripClassPrefix("TFrame_View"), "Frame_View");
    EXPECT_EQ(StripClassPrefix("Frame"), "Frame");
    EXPECT_EQ(StripClassPrefix("T"), "");
    EXPECT_EQ(StripClassPrefix(""), "");
}

TEST_F(ViewNaming, NameSourcesInTheirOrder) {
    auto* unnamed = dynamic_cast<TXMLReferenceControlObject*>(Frame("Holder")->Views().value(0));
    ASSERT_NE(unnamed, nullptr);
    const struct {
        TXMLReferenceControlObject* definition;
        const char* name;
    } cases[] = {
        {Frame("Named"), "X"},
        {Frame("AsIs"), "Designed"},
        {Frame("ByExt"), "NamedBoxExt"},
        {Frame("ByPath"), "NamedBoxKind"},
        {Frame("Plain"), "NamedBoxPlain"},
        {unnamed, "Designed"},
        {Frame("BadName"), "Designed"},
        {nullptr, "Designed"},
    };
    for (const auto& c : cases) {
        TNamedBox box;
        NameControlFromDefinition(&box, c.definition);
        EXPECT_EQ(box.objectName(), c.name) << c.name;
    }
    NameControlFromDefinition(nullptr, Frame("Named"));
}

TEST_F(ViewNaming, NamesAreUniqueAmongTheParentsComponents) {
    QWidget host;
    auto* first = TFrame_View::BuildForDefinition<TFrame_View>(&host, nullptr, FSite, Frame("Named"));
    auto* second = TFrame_View::BuildForDefinition<TFrame_View>(&host, nullptr, FSite, Frame("Named"));
    EXPECT_EQ(first->objectName(), "X");
    EXPECT_EQ(second->objectName(), "X1");
    // A control keeps its own name when it is named again.
    NameControlFromDefinition(first, Frame("Named"));
    EXPECT_EQ(first->objectName(), "X");
    auto* kept = TFrame_View::BuildForDefinition<TFrame_View>(&host, nullptr, FSite, Frame("AsIs"));
    EXPECT_TRUE(kept->objectName().startsWith("Frame_View")) << kept->objectName().toStdString();

    // Without a parent no clash is looked for.
    TNamedBox lonely;
    SetUniqueComponentName(&lonely, "X");
    EXPECT_EQ(lonely.objectName(), "X");
}

TEST_F(ViewNaming, TheNumbersEndAt201) {
    QWidget host;
    new TNamedBox(&host, "X");
    for (int i = 1; i <= 200; ++i)
        new TNamedBox(&host, "X" + QString::number(i));
    auto* last = new TNamedBox(&host);
    SetUniqueComponentName(last, "X");
    EXPECT_EQ(last->objectName(), "X201");
    auto* none = new TNamedBox(&host);
    SetUniqueComponentName(none, "X");
    EXPECT_EQ(none->objectName(), "Designed");
}
