/*
 * Checks whether a view counts as selected, depending on its selector definition and on where the
 * compared values come from. The table test builds a new frame for each case through Selected,
 * which sets up one source and asks IsSelected once. The last test keeps one frame and follows
 * when its selection object takes its objects and when it lets go of them.
 */
#include "ViewBasesTestSupport.h"

#include "views/ViewSelectionObject.h"

namespace {

// Where the selectors find their values.
enum class TSource { Object, ExtraObject, Presets, Nothing, FirstRow, FirstRowNotRun };

class ViewSelection : public ViewBasesTest {
protected:
    // The site object and the host's presets carry matching values, so a selector can be run
    // against either source.
    ViewSelection() : FSiteObject(BuildObject("Site")) {
        FSiteObject->FindField("Kind")->SetValueStr("a");
        dynamic_cast<TFieldInteger*>(FSiteObject->FindField("Level"))->SetAsInteger(5);
        dynamic_cast<TFieldInteger*>(FSiteObject->FindField("State"))->SetAsInteger(1);
        FHost.Presets = {{"Kind", "a"}, {"State", "ON"}, {"Level", "5"}};
    }
    bool Selected(const QString& id, TSource source) {
        TObject* object = source == TSource::Object ? FSiteObject.get()
                          : source == TSource::FirstRow || source == TSource::FirstRowNotRun ? FSite
                                                                                             : nullptr;
        // Declared before the frame, so the frame is destroyed first. The other way round the host
        // would delete its child and the unique_ptr would delete it again.
        QWidget plainHost;
        QWidget* host = source == TSource::Presets ? static_cast<QWidget*>(&FHost) : &plainHost;
        std::unique_ptr<TFrame_ViewProbe> frame(
            TFrame_View::BuildForDefinition<TFrame_ViewProbe>(host, nullptr, object, Frame(id)));
        // Has to be set before IsSelected, because the first call takes the objects and later
        // changes go unnoticed.
        if (source == TSource::ExtraObject)
            frame->ExtraObject = FSiteObject.get();
        // This call is the sole difference between FirstRow and FirstRowNotRun; without it there
        // is no row to read and the selector fails.
        if (source == TSource::FirstRow)
            frame->ExecuteTableQuery();
        return frame->IsSelected();
    }

    std::unique_ptr<TObjectBase> FSiteObject;
    TPresetHost FHost;
};

} // namespace

TEST_F(ViewSelection, SelectorTable) {
    // Several IDs come back with another source, so a different result is due to the source:
    // "SecondOfTwo" is selected with the object and with the presets, but not with the extra
    // object.
    const struct {
        const char* id;
        TSource source;
        bool selected;
    } cases[] = {
        {"NoSelector", TSource::Object, true},
        {"EmptySelector", TSource::Object, true},
        {"SecondOfTwo", TSource::Object, true},
        {"NotOnMatch", TSource::Object, false},
        {"NotOnMissing", TSource::Object, true},
        {"ChildrenFail", TSource::Object, false},
        {"ChildMatches", TSource::Object, true},
        {"EnumIDMatch", TSource::Object, true},
        {"EnumValMatch", TSource::Object, true},
        {"FieldValBeatsEnumID", TSource::Object, true},
        {"NoComparison", TSource::Object, false},
        {"NoFieldRef", TSource::Object, false},
        {"ControlRef", TSource::Object, false},
        {"ControlRefNot", TSource::Object, false},
        // An absolute path without a viewed object is read from the selector extra object.
        {"Absolute", TSource::ExtraObject, true},
        {"SecondOfTwo", TSource::ExtraObject, false},
        {"Absolute", TSource::Nothing, false},
        // Without any object the owner's preset values decide.
        {"SecondOfTwo", TSource::Presets, true},
        {"PresetEnumID", TSource::Presets, true},
        {"PresetEnumVal", TSource::Presets, true},
        {"PresetEnumValOther", TSource::Presets, false},
        {"NoComparison", TSource::Presets, false},
        {"NotOnMatch", TSource::Presets, false},
        {"EnumIDMatch", TSource::Nothing, false},
        // FieldRefOverride reads the table query's first row.
        {"FirstRow", TSource::FirstRow, true},
        {"FirstRowOther", TSource::FirstRow, false},
        {"FirstRow", TSource::FirstRowNotRun, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Selected(c.id, c.source), c.selected) << c.id << " source " << int(c.source);
}

TEST_F(ViewSelection, ObjectsAreTakenOnceUntilForcedOrCleared) {
    QWidget host;
    auto* frame =
        TFrame_View::BuildForDefinition<TFrame_ViewProbe>(&host, nullptr, nullptr, Frame("Absolute"));
    TViewSelectionObject& selection = frame->SelectionObject();
    EXPECT_EQ(selection.View(), frame);
    // Building the frame takes nothing yet; the first IsSelected fills the selection, here with no
    // object at all.
    EXPECT_FALSE(selection.Filled());
    EXPECT_FALSE(frame->IsSelected());
    EXPECT_TRUE(selection.Filled());
    EXPECT_EQ(selection.Owner(), &host);
    frame->ExtraObject = FSiteObject.get();
    // The frame now has an extra object, but the selection is already filled and still holds none.
    // The forced refresh below takes it.
    EXPECT_FALSE(frame->IsSelected());
    selection.Refresh(true);
    EXPECT_EQ(selection.SelectorExtraObject(), FSiteObject.get());
    EXPECT_TRUE(frame->IsSelected());
    // An object freed meanwhile counts as none.
    FSiteObject.reset();
    // No refresh is needed for this: the selection notices by itself that the object is gone, and
    // the view is no longer selected.
    EXPECT_EQ(selection.SelectorExtraObject(), nullptr);
    EXPECT_FALSE(frame->IsSelected());
}
