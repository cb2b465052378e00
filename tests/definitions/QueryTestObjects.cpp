/*
 * Builds the small object tree that the query tests run on and resolves paths in it. A path is
 * followed one child at a time until it is used up, and a field path first finds the object that
 * owns the field. The fixture creates a root with a "Limit" field and a "Units" list; its helpers
 * then execute a query or scan the view registers and give the result as names.
 */
#include "QueryTestObjects.h"

T_DEFINE_OBJECT_CLASS(TQTObject, TObjectBase)
T_DEFINE_OBJECT_CLASS(TQTList, TObjectListBase)

TObjectBasic* FindChildPath(TObjectBasic* object, const QString& path,
                            const std::vector<std::pair<QString, TObjectBasic*>>& children) {
    if (path.isEmpty())
        return object;
    QString head;
    QString rest;
    SplitObjectPath(path, head, rest);
    // The first child with a matching name decides: if the rest of the path fails below it, later
    // children of that name are not tried.
    for (const auto& [name, child] : children)
        if (name == head)
            return rest.isEmpty() ? child : child->FindObject(rest);
    return nullptr;
}

TFieldDynamic* TQTObject::FindField(const QString& path) {
    // Splits at the last slash: "a/b/field" looks for the object "a/b" and then asks it for
    // "field". A missing owner gives null.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return FieldList()->FindField(path);
    TObjectBasic* owner = FindObject(path.left(slash));
    return owner ? owner->FindField(path.mid(slash + 1)) : nullptr;
}

TObjectBasic* TQTObject::FindObject(const QString& path) {
    // Only the root strips the slash; other objects pass the path on unchanged. "/" thus becomes
    // an empty path at the root, which is the root itself.
    if (path.startsWith(QLatin1Char('/')))
        return GetRoot() == this ? FindObject(path.mid(1)) : GetRoot()->FindObject(path);
    return FindChildPath(this, path, Children);
}

TQTObject* TQTList::AddItem(const QString& name, int a, int b, int c) {
    auto item = TObjectBasic::BuildWithParent<TQTObject>(this);
    item->SetName(name);
    item->AddField("A", QString::number(a));
    item->AddField("B", QString::number(b));
    item->AddField("C", QString::number(c));
    // Taken before release() empties the pointer and hands the item to the list.
    TQTObject* added = item.get();
    Items().Add(item.release());
    return added;
}

QueryTest::QueryTest() : FRoot(TObjectBasic::Build<TQTObject>()) {
    FRoot->SetName("Root");
    FRoot->AddField("Limit", "2");
    // FRoot owns the list; FUnits is a plain pointer that stays valid as long as FRoot does.
    FUnits = FRoot->AddChild("Units", TObjectBasic::BuildWithParent<TQTList>(FRoot.get()));
    FUnits->SetName("Units");
}

QStringList QueryTest::Names(TQueryViewBase& query, TObject* parameters) {
    // Executes anew on each call, so the names reflect the objects as they are now. Row objects
    // that are not a TObjectBasic appear as "?".
    query.Execute(nullptr, nullptr, parameters);
    QStringList names;
    for (TObject* item : query.GetItems())
        names.append(AsObjectBasic(item) ? AsObjectBasic(item)->Name() : QStringLiteral("?"));
    return names;
}

QStringList QueryTest::WatchedBy(TObject* query) const {
    QStringList names;
    auto check = [&](TObjectBasic* object, const QString& label) {
        // A name is added once per registration, so a query registered twice with an object shows
        // up as a duplicate.
        for (int i = 0; i < object->ViewRegister().Count(); ++i)
            if (object->ViewRegister().Items(i) == query)
                names.append(label);
    };
    check(FRoot.get(), FRoot->Name());
    check(FUnits, FUnits->Name());
    for (int i = 0; i < FRoot->FieldList()->Count(); ++i)
        if (TFieldDynamic* field = AsFieldDynamic(FRoot->FieldList()->GetItem(i)))
            check(field, field->FieldName());
    for (int i = 0; i < FUnits->Count(); ++i) {
        TQTObject* unit = FUnits->Item(i);
        check(unit, unit->Name());
        for (const auto& [name, child] : unit->Children)
            check(child, unit->Name() + "/" + name);
    }
    return names;
}
