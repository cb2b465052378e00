/*
 * Builds an object's fields from its definition and moves their values between memory, the project
 * document and the configuration document. The document transfers walk the fields through
 * ForEachField in list order. Project values are left to each field to find under the given node,
 * while table rows of the configuration go by position, so the order of the fields is part of the
 * row format. AppendField keeps field names unique for the searches by name, and FreeFields undoes
 * the references that AddField recorded. Lookup work is passed on to the fields and their
 * managers, plus one central registration on the project.
 */
#include "FieldListDynamic.h"

#include "ConfigObjects.h"
#include "FieldDynamic.h"
#include "FieldLookupManager.h"
#include "ProgrammingController.h"
#include "TextFields.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/XMLReferenceConfigObject.h"
#include "definitions/XMLReferenceField.h"
#include "foundation/XMLBase.h"
#include "platform/UiServices.h"

#include <algorithm>

T_DEFINE_OBJECT_CLASS(TFieldListDynamic, TObjectListBase)

namespace {

const QString ItemElement = QStringLiteral("Item");

// The node of a "DBInitData" row that holds the field's value: the child named by its XMLDBTag (any
// case), else in the attribute form the row's attribute; nil when the field has neither.
TXmlNode InitialDataNode(const TFieldDynamic& field, const TXmlNode& row) {
    // The tag wins: a field that has both a tag and an attribute name is not tried as an
    // attribute, even when the row has no such child.
    if (!field.XMLDBTag().isEmpty())
        return TXMLBase::FindChildByName(row, field.XMLDBTag(), false, 0);
    return field.XMLDBAttrib().isEmpty() ? TXmlNode()
                                         : TXMLBase::FindAttribute(row, field.XMLDBAttrib(), true);
}

} // namespace

// ---- overrides ----

QString TFieldListDynamic::GetCfgTag() const {
    return HasCfgDescription() ? GetCfgDescription().Tag : QStringLiteral("tr");
}

QString TFieldListDynamic::GetCfgTableTag() const {
    const QString tag = TObjectListBase::GetCfgTableTag();
    return tag.isEmpty() ? QStringLiteral("tr") : tag;
}

QString TFieldListDynamic::GetItemTag() const {
    return ItemTag().isEmpty() ? QStringLiteral("val") : ItemTag();
}

void TFieldListDynamic::DoResetToDefaults(bool markModified, TObject* view) {
    // The commit follows once after the whole list is reset, and it runs even when no value
    // changed, as the result of the reset is not looked at.
    ResetFieldsToDefaults();
    CommitChangesEx(false, false, view, markModified);
}

void TFieldListDynamic::DoResetCfgToDefaults(bool markModified, TObject* view) {
    ResetCfgFieldsToDefaults();
    CommitChangesEx(false, false, view, markModified);
}

void TFieldListDynamic::CreateChildren() {
    const TXMLReferenceObject* definition = Definition();
    if (!definition)
        return;
    for (TXMLReferenceObject* item : definition->GetItems()) {
        if (item->ElementName() != ItemElement)
            continue;
        const TClassRef* fieldClass = AsFieldDynamicClass(FindFieldClass(item->TypeName()));
        // A class without a TObjectBasicMaker factory cannot be built here, so its item is skipped
        // like one of an unknown type.
        if (!fieldClass || !fieldClass->Factory<TObjectBasicMaker>())
            continue;
        std::unique_ptr<TFieldDynamic> field(static_cast<TFieldDynamic*>(
            BuildOfClassFromDefinition(*fieldClass, this, item, ViewDefinitions(), ObjectDefinitions())
                .release()));
        // AddField empties the pointer only on success. When the name is taken, the new field is
        // still owned here and is destroyed at the end of the pass, so the first item of a name
        // wins.
        AddField(field);
    }
}

std::unique_ptr<TFieldListDynamic> TFieldListDynamic::CreateFieldList() {
    return nullptr;
}

void TFieldListDynamic::RefreshLookups() {
    // The old registration goes first, so a list that no longer meets the conditions below ends up
    // with none instead of keeping a stale one.
    FCentralRegistration.reset();
    TObjectBasic* project = GetProject();
    TObjectBase* parent = AsObjectBase(Parent());
    const TXMLReferenceBaseObject* definition = parent ? parent->BaseObjectDefinition() : nullptr;
    // A registration is made only for an object below the project, not for the project itself, and
    // only when its definition has at least one lookup field.
    if (project && parent && project != parent && definition && definition->Fields() &&
        !definition->Fields()->GetLookupFields().isEmpty())
        FCentralRegistration = std::make_unique<TCentralFieldListLookupRegistration>(parent, project, this);
    for (int i = 0; i < Count(); ++i)
        if (TFieldDynamic* field = GetField(i))
            field->RefreshLookups();
}

bool TFieldListDynamic::ResolveLookupRecords(TObject* record, bool force) {
    bool changed = false;
    for (int i = 0; i < Count(); ++i) {
        TFieldDynamic* field = GetField(i);
        TFieldLookupManager* manager = field ? field->LookupManager() : nullptr;
        // With a record given, managers that refer to another record or to none are passed over,
        // so only the fields that depend on this record are resolved again.
        if (!manager || (record && manager->ReferencedRecord() != record))
            continue;
        // Resolve tells whether the lookup is resolved, not whether the value moved, so the change
        // is found by comparing the text before and after.
        const QString before = field->GetValueStr();
        manager->Resolve(force);
        changed = field->GetValueStr() != before || changed;
    }
    return changed;
}

// An empty list counts as resolved, and items that are no fields do not hold it back.
bool TFieldListDynamic::LookupsResolved() {
    for (int i = 0; i < Count(); ++i)
        if (TFieldDynamic* field = GetField(i); field && !field->LookupsResolved())
            return false;
    return true;
}

bool TFieldListDynamic::ResolvePendingLookups() {
    bool resolved = false;
    // The call stands left of the "or", so the remaining fields are still resolved after one has
    // returned true.
    for (int i = 0; i < Count(); ++i)
        if (TFieldDynamic* field = GetField(i))
            resolved = field->ResolvePendingLookups() || resolved;
    return resolved;
}

void TFieldListDynamic::InitFromDBData(TXMLBase* definitions, const TXmlNode& node) {
    ForEachField(QStringLiteral("Error loading Default field "), [&](TFieldDynamic& field) {
        if (!field.IsInXMLDB())
            return;
        // A field that throws falls back to its default and the walk goes on; without the catch
        // one bad value would stop the fields after it from loading.
        try {
            if (!field.InDatabaseVersion())
                return;
            if (const TXmlNode value = InitialDataNode(field, node))
                field.InitFromDBData(definitions, value);
        } catch (const std::exception&) {
            field.ResetToDefault();
        }
    });
}

void TFieldListDynamic::InitFromCfgData(TXMLBase* definitions, const TXmlNode& node,
                                        const TXMLConfigFormat& format) {
    const IXMLNodeArray cells = TXMLBase::GetChildElementsByName(node, GetItemTag(), true, 0);
    // The counter moves only for fields in the configuration file. With three such fields and two
    // cells, the first two take the cells and the third keeps its value; ReadRowValues would
    // refuse that row.
    int next = 0;
    ForEachField(QStringLiteral("Error loading configuration defaults "), [&](TFieldDynamic& field) {
        if (field.IsInCfg() && next < cells.size())
            field.InitFromCfgData(definitions, cells.at(next++), format);
    });
}

void TFieldListDynamic::ReadFromProjectNode(TXMLBase* document, const TXmlNode& node, bool recursive) {
    ShareDescription();
    ForEachField(QStringLiteral("Error loading database field "), [&](TFieldDynamic& field) {
        field.ShareDescriptions();
        if (!field.IsInXMLDB())
            return;
        try {
            // A field outside the database version is not read. If it is selected, its nodes are
            // only checked, and an exception from that check also resets the field.
            if (field.InDatabaseVersion())
                field.ReadFromProjectNode(document, node, recursive);
            else if (field.IsSelected())
                field.CheckProjectNodeOutsideVersion(document, node);
        } catch (const std::exception&) {
            field.ResetToDefault();
        }
    });
}

void TFieldListDynamic::LoadFromProject(bool recursive) {
    ReadFromProjectNode(GetXMLDatabase(), XMLNode(), recursive);
}

void TFieldListDynamic::WriteToProjectNode(TXMLBase* document, const TXmlNode& node, bool markModified,
                                           bool recursive) {
    ShareDescription();
    ForEachField(QStringLiteral("Error saving database field "), [&](TFieldDynamic& field) {
        field.ShareDescriptions();
        // Outside a project document (a unit made for a load) there is nothing to write into.
        if (!field.IsInXMLDB() || !document)
            return;
        // The fields get false for markModified, so the document is saved at most once, at the
        // end. A field outside the database version has its nodes removed instead of written.
        if (field.InDatabaseVersion())
            field.WriteToProjectNode(document, node, false, recursive);
        else
            field.DeleteProjectNodes(document, node);
    });
    if (markModified && document)
        document->Save();
}

void TFieldListDynamic::SaveToProject(bool recursive, bool markModified) {
    WriteToProjectNode(GetXMLDatabase(), XMLNode(), markModified, recursive);
}

void TFieldListDynamic::ReadCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                                       const TXMLConfigFormat& format) {
    TProgrammingController* controller = format.Controller;
    ForEachField(QStringLiteral("Error loading configuration field "), [&](TFieldDynamic& field) {
        // The controller comes first: a field it handles is passed to it without asking whether
        // the field belongs to the format.
        if (controller && controller->HandlesReadItem(&field))
            controller->ReadItem(&field, document, recursive, format, node);
        else if (field.InCfgFormat(format))
            field.ReadFromCfg(document, node, recursive, format);
    });
}

TXmlNode TFieldListDynamic::WriteCfgContent(TXMLBase* document, const TXmlNode& node, bool recursive,
                                            const TXMLConfigFormat& format) {
    TProgrammingController* controller = format.Controller;
    ForEachField(QStringLiteral("Error saving configuration field "), [&](TFieldDynamic& field) {
        // A controller decides alone, whatever the field's selection says. Without one, a selected
        // field is written and an unselected one deleted.
        const TItemDecision decision = controller           ? controller->DecideItem(&field, document, node)
                                       : field.IsSelected() ? idWrite
                                                            : idDelete;
        if (decision == idDelete)
            field.DeleteCfgNode(document, node);
        // A decision that is neither write nor delete ends here and leaves an existing node as it
        // is.
        if (decision != idWrite)
            return;
        if (controller && controller->HandlesItem(&field))
            controller->WriteItem(&field, document, recursive, format, node);
        else if (field.InCfgFormat(format))
            field.WriteCfgContent(document, node, recursive, format);
    });
    return node;
}

TStringArray TFieldListDynamic::CollectModTags() {
    return Items().CollectModTags();
}

void TFieldListDynamic::ClearModTags(bool recursive, bool markModified) {
    Items().ClearModTags(recursive);
    if (markModified)
        MarkModified();
}

void TFieldListDynamic::AddModTagRecursive(const QString& tag, bool recursive, bool markModified) {
    Items().AddModTagToAll(tag, recursive);
    if (markModified)
        MarkModified();
}

TFieldDynamic* TFieldListDynamic::FindField(const QString& path) {
    return FieldByName(path);
}

void TFieldListDynamic::ApplySelectors(bool markModified) {
    if (IsSelected()) {
        // The fields are told not to mark anything modified; the list does that once below. An
        // unselected list does not evaluate its fields' selectors but resets the fields.
        for (int i = 0; i < Count(); ++i)
            if (TFieldDynamic* field = GetField(i))
                field->ApplySelectors(false);
    } else {
        ResetToDefaults(false, nullptr);
    }
    if (markModified)
        MarkModified();
}

// ---- rows ----

void TFieldListDynamic::ReadRowValues(TXMLBase* document, const TXmlNode& rowNode,
                                      const TXMLConfigFormat& format) {
    const IXMLNodeArray cells = TXMLBase::GetChildElementsByName(rowNode, GetItemTag(), true, 0);
    // Cells carry no field name, so a missing or extra one would shift the following values into
    // the wrong fields. A format of three fields and a row of two cells therefore reads nothing.
    if (cells.size() != CountCfgFields(format))
        return;
    int next = 0;
    for (int i = 0; i < Count(); ++i)
        if (TFieldDynamic* field = GetField(i); field && field->InCfgFormat(format))
            field->ReadCfgValue(document, cells.at(next++), format);
}

TXmlNode TFieldListDynamic::WriteRowValues(TXMLBase* document, const TXmlNode& tableNode, bool recursive,
                                           const TXMLConfigFormat& format) {
    if (!document || !tableNode)
        return {};
    const TXmlNode row = document->AddChild(tableNode, GetCfgTag(), -1);
    TProgrammingController* controller = format.Controller;
    // The cells are appended in field order, the order in which ReadRowValues hands them out
    // again. A field the controller handles is passed to it even if it is not in the format.
    ForEachField(QStringLiteral("Error saving configuration field "), [&](TFieldDynamic& field) {
        if (controller && controller->HandlesItem(&field))
            controller->WriteCell(&field, document, row, recursive, format);
        else if (field.InCfgFormat(format))
            field.WriteCfgCell(document, row, format);
    });
    return row;
}

// ---- access ----

int TFieldListDynamic::AppendField(TFieldDynamic* field) {
    // Refusing a second field of the same name keeps the searches by name unambiguous. Null gives
    // -1 as well.
    if (!field || IndexOfFieldName(field->FieldName()) >= 0)
        return -1;
    return Items().Add(field);
}

TFieldDynamic* TFieldListDynamic::GetField(int index) const {
    // The range check lets callers pass an index that may be stale or -1, as FieldByNameHint does
    // with its hint.
    return index >= 0 && index < Count() ? AsFieldDynamic(GetItem(index)) : nullptr;
}

TFieldDynamic* TFieldListDynamic::GetFieldIndexed(int index, int& found) const {
    TFieldDynamic* field = GetField(index);
    found = field ? index : -1;
    return field;
}

TFieldDynamic* TFieldListDynamic::FieldByName(const QString& name) const {
    int index = -1;
    return FieldByNameIndex(name, index);
}

TFieldDynamic* TFieldListDynamic::FieldByNameIndex(const QString& name, int& index) const {
    // The caller's index is the loop counter itself, so it already holds the position on a match
    // and needs setting only when the search fails.
    for (index = 0; index < Count(); ++index)
        if (TFieldDynamic* field = GetField(index); field && field->FieldName() == name)
            return field;
    index = -1;
    return nullptr;
}

TFieldDynamic* TFieldListDynamic::FieldByNameHint(const QString& name, int& hint) const {
    // Reading fields in list order with a kept hint costs one comparison each. A failed search
    // sets the hint to -1, for which GetField returns null, so the next call searches from the
    // start.
    if (TFieldDynamic* field = GetField(hint); field && field->FieldName() == name)
        return field;
    return FieldByNameIndex(name, hint);
}

int TFieldListDynamic::IndexOfFieldName(const QString& name) const {
    int index = -1;
    FieldByNameIndex(name, index);
    return index;
}

// ---- resets and freeing ----

bool TFieldListDynamic::ResetFields(bool configurationOnly) {
    bool changed = false;
    for (int i = 0; i < Count(); ++i) {
        TFieldDynamic* field = GetField(i);
        if (!field)
            continue;
        // The reset stands left of the "or" so that it runs for later fields too, once one has
        // changed.
        if (!configurationOnly || field->IsInCfg())
            changed = field->ResetToDefault() || changed;
        // This does not depend on configurationOnly: an unselected field outside the configuration
        // file keeps its value in that mode but still loses its project node.
        if (!field->IsSelected())
            field->DeleteXMLNode();
    }
    return changed;
}

bool TFieldListDynamic::ResetFieldsToDefaults() {
    return ResetFields(false);
}

bool TFieldListDynamic::ResetCfgFieldsToDefaults() {
    return ResetFields(true);
}

void TFieldListDynamic::FreeFields() {
    while (Count() > 0) {
        TObject* item = GetItem(0);
        // Delete only takes the item out of the list; the object stays alive until the end of the
        // pass, so its declaring object's reference can be cleared while the field still exists.
        Items().Delete(0);
        if (FReferenceClearers) {
            const TFieldDynamic* field = AsFieldDynamic(item);
            const auto clearer =
                std::find_if(FReferenceClearers->begin(), FReferenceClearers->end(),
                             [field](const TReferenceClearer& entry) { return entry.Field == field; });
            // A field added without a reference has no entry. The entry is erased with its field,
            // so no later pass can write through an outdated reference.
            if (clearer != FReferenceClearers->end()) {
                clearer->Clear(clearer->Reference);
                FReferenceClearers->erase(clearer);
            }
        }
        delete item;
    }
}

TFieldDynamicArray TFieldListDynamic::AutoSequentialIDFields() const {
    TFieldDynamicArray fields;
    for (int i = 0; i < Count(); ++i) {
        auto* field = dynamic_cast<TFieldID*>(GetItem(i));
        const auto* definition =
            field ? dynamic_cast<const TXMLReferenceTFieldID*>(field->FieldDefinition()) : nullptr;
        // Both are needed: a definition that asks for automatic numbers but names no counter field
        // is left out.
        if (definition && definition->AutoSequentialID() && !definition->CounterFieldID().isEmpty())
            fields.append(field);
    }
    return fields;
}

TFieldDynamicArray TFieldListDynamic::FieldsWithOverrides() const {
    TFieldDynamicArray fields;
    for (int i = 0; i < Count(); ++i)
        if (TFieldDynamic* field = GetField(i);
            field && field->FieldDefinition() && field->FieldDefinition()->ObjOverride())
            fields.append(field);
    return fields;
}

int TFieldListDynamic::CountCfgFields(const TXMLConfigFormat& format) const {
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        if (TFieldDynamic* field = GetField(i); field && field->InCfgFormat(format))
            ++count;
    return count;
}

void TFieldListDynamic::ForEachField(const QString& errorText,
                                     const std::function<void(TFieldDynamic& field)>& action) const {
    // An exception from the action is not caught here and ends the walk, which is why the project
    // readers catch inside their action, field by field.
    for (int i = 0; i < Count(); ++i) {
        if (TFieldDynamic* field = GetField(i))
            action(*field);
        else
            TUiServices::Instance().ShowError(errorText + QString::number(i));
    }
}
