/*
 * Parses form resources in text notation into trees of objects and properties, and answers
 * questions about design-time values from them. FindOrLoad returns a cached root or has LoadRoot
 * read the text, split it into lines and parse it. ParseBody and HandleLine then recurse through
 * nested objects, with ClassifyLine deciding what each line is and how many lines it uses. The
 * GetDesign functions walk from a class up through its ancestors and look up properties in each
 * class's cached root.
 */
#include "DFM_Object.h"

#include "foundation/Exceptions.h"
#include "foundation/SafeFree.h"
#include "platform/SysUtils.h"

#include <QFile>

#include <array>

namespace {

// The three header kinds must stay consecutive from 1 and in the order of kHeaderKeywords: a kind
// is the keyword's index plus 1, and LoadRoot tests them as a range.
enum TLineKind { lkInvalid = 0, lkObject = 1, lkInherited = 2, lkInline = 3, lkProperty = 4, lkEnd = 5 };

struct TClassifiedLine {
    TLineKind Kind = lkInvalid;
    QString Name;
    QString Value; // the class name of a header, the value of a property
    int Next = 0;  // the line after everything this line used
};

const std::array<QString, 3> kHeaderKeywords = {QStringLiteral("object"), QStringLiteral("inherited"),
                                                QStringLiteral("inline")};

QString ErrorPrefix(const QString& rootKey, int index) {
    return "DFM Definition Object Error in Resource '" + rootKey + "' at line " + QString::number(index) +
           ": '";
}

bool EndsWith(const QString& line, const QString& tail) {
    return TrimRight(line).endsWith(tail);
}

// Number of lines after the property line that belong to its value.
int ContinuationCount(const TDFMObjectStringList& lines, int first, const QString& value) {
    int index = first;
    const int count = int(lines.size());
    // A string value that starts on the next line or goes on after "+". One line is taken, then
    // another for as long as the last one taken ends in "+". With the value "'abc' +" followed by
    // "'def' +" and "'ghi'", the result is 2.
    if (value.isEmpty() || value.endsWith('+')) {
        if (index < count)
            ++index;
        while (index < count && EndsWith(lines[index - 1], QStringLiteral("+")))
            ++index;
    } else if (value.startsWith('{') && !value.endsWith('}')) {
        // The increment inside the condition makes the closing line part of the value. Without a
        // closing line, everything to the end of the text is taken.
        while (index < count && !EndsWith(lines[index++], QStringLiteral("}"))) {
        }
    } else if (value.startsWith('(') && !value.endsWith(')')) {
        while (index < count) {
            const QString line = Trim(lines[index++]);
            // A list closes on the line of its last item, such as "'abc')". A line holding only
            // ")" or ending in "()" does not close it.
            if (line != QStringLiteral(")") && line.endsWith(')') && !line.endsWith(QStringLiteral("()")))
                break;
        }
    } else if (value.startsWith('<') && !value.endsWith('>')) {
        // Taking the lines of a collection here keeps the "end" of its items from reaching
        // HandleLine, where it would end the enclosing object.
        while (index < count && !EndsWith(lines[index++], QStringLiteral(">"))) {
        }
    }
    return index - first;
}

TClassifiedLine ClassifyHeader(const QString& line, int kind, const QString& keyword, int index) {
    TClassifiedLine result;
    // The position is 1-based, so 0 means no colon. In "object Button1: TButton" it is 15: the
    // name is the 8 characters after the keyword, " Button1", and the class is what follows the
    // colon, both trimmed.
    const int colon = int(line.indexOf(':')) + 1;
    if (colon < 2)
        return result;
    result.Kind = TLineKind(kind);
    result.Name = Trim(line.mid(keyword.size(), colon - 1 - keyword.size()));
    result.Value = Trim(line.mid(colon));
    result.Next = index + 1;
    return result;
}

// Tests for headers first, then "end", then a property. An lkInvalid result leaves Next at 0, so
// callers must check Kind before they use Next.
TClassifiedLine ClassifyLine(const TDFMObjectStringList& lines, int index) {
    const QString line = TrimLeft(lines[index]);
    for (std::size_t k = 0; k < kHeaderKeywords.size(); ++k)
        if (line.startsWith(kHeaderKeywords[k]))
            return ClassifyHeader(line, int(k) + 1, kHeaderKeywords[k], index);
    TClassifiedLine result;
    if (Trim(line) == QStringLiteral("end")) {
        result.Kind = lkEnd;
        result.Next = index + 1;
        return result;
    }
    // The first "=" splits the line, so "Caption = 'a=b'" gives the value "'a=b'". A result below
    // 2 means there is no "=" or no name before it.
    const int equals = int(line.indexOf('=')) + 1;
    if (equals < 2)
        return result;
    result.Kind = lkProperty;
    result.Name = Trim(line.left(equals - 1));
    result.Value = Trim(line.mid(equals));
    const int taken = ContinuationCount(lines, index + 1, result.Value);
    // Continuation lines follow a single line break and are joined without separators; each keeps
    // its own indentation.
    if (taken > 0)
        result.Value += kCrLf + lines.mid(index + 1, taken).join(QString());
    result.Next = index + 1 + taken;
    return result;
}

EDFMDefObject InvalidLineError(const TDFMObjectStringList& lines, int index, const QString& rootKey) {
    return EDFMDefObject(ErrorPrefix(rootKey, index) + lines[index]);
}

// Splits the resource text: LF starts a new line, CR is dropped.
TDFMObjectStringList SplitResourceLines(const QString& text) {
    TDFMObjectStringList lines{QString()};
    for (const QChar c : text) {
        if (c == '\n')
            lines.append(QString());
        else if (c != '\r')
            lines.last().append(c);
    }
    return lines;
}

QString ReadResourceText(const QString& module, const QString& className) {
    const QString resourceName = UpperCase(className);
    QFile file(module + '/' + resourceName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception("Resource " + resourceName + " not found");
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got before a failure, so only the error state tells a partial
    // read from a complete one.
    if (file.error() != QFileDevice::NoError)
        throw Exception("Resource " + resourceName + " could not be read: " + file.errorString());
    return QString::fromUtf8(bytes);
}

} // namespace

const TClassRef& TFormClass::ClassRef() {
    // The ancestor walks compare metaclasses by address, so every call has to return this one
    // object.
    static const TClassRef ref(QStringLiteral("TForm"), &TObject::ClassRef());
    return ref;
}

T_DEFINE_CLASS(TDFMObjectBase, TObject)
T_DEFINE_CLASS(TDFMPropertyValue, TDFMObjectBase)
T_DEFINE_CLASS(TDFMObjectBaseList, TList)
T_DEFINE_CLASS(TDFMObjectDefList, TDFMObjectBaseList)
T_DEFINE_CLASS(TDFMPropertyValueList, TDFMObjectBaseList)
T_DEFINE_CLASS(TDFMObjectDef, TDFMObjectBase)
T_DEFINE_CLASS(TDFMObjectManager, TDFMObjectDefList)

TDFMObjectBase::TDFMObjectBase(TObject* owner, QString name, QString key)
    : FOwner(owner), FName(std::move(name)), FKey(std::move(key)) {}

// The name doubles as the key, which lets FindByKey look properties up by name.
TDFMPropertyValue::TDFMPropertyValue(TObject* owner, const QString& name, int lineIndex, QString value)
    : TDFMObjectBase(owner, name, name), FLineIndex(lineIndex), FValue(std::move(value)) {}

TDFMObjectBaseList::~TDFMObjectBaseList() {
    // The list is emptied here because virtual calls made from TList's own destructor would no
    // longer reach the Notify override that frees the nodes.
    Clear();
}

void TDFMObjectBaseList::Notify(TObject* item, TListNotification action) {
    TList::Notify(item, action);
    if (action == TListNotification::Deleted)
        FreeAndNilSafe(item);
}

// A negative start counts as 0. The index is written only on a hit, so the caller's variable keeps
// its old value otherwise.
TDFMObjectBase* TDFMObjectBaseList::FindByKey(const QString& key, int start, int* index) const {
    for (int i = std::max(start, 0); i < Count(); ++i) {
        if (Items(i)->Key() == key) {
            if (index)
                *index = i;
            return Items(i);
        }
    }
    return nullptr;
}

TDFMObjectDef* TDFMObjectDefList::Items(int index) const {
    // The cast is unchecked, while Add accepts any TDFMObjectBase: only TDFMObjectDef nodes may be
    // put into this list.
    return static_cast<TDFMObjectDef*>(TDFMObjectBaseList::Items(index));
}

TDFMPropertyValue* TDFMPropertyValueList::Items(int index) const {
    return static_cast<TDFMPropertyValue*>(TDFMObjectBaseList::Items(index));
}

TDFMObjectDef::TDFMObjectDef(TObject* owner, const QString& name, QString module)
    : TDFMObjectBase(owner, name, name), FModule(std::move(module)) {}

// The root first carries the requested class name, then takes name and class from the header line.
// Its key becomes the header's class name, which FindOrLoad compares with the requested one.
std::unique_ptr<TDFMObjectDef> TDFMObjectDef::LoadRoot(TObject* owner, const QString& module,
                                                       const QString& className) {
    auto root = std::make_unique<TDFMObjectDef>(owner, className, module);
    try {
        root->FLines = SplitResourceLines(ReadResourceText(module, className));
    } catch (const std::exception& e) {
        // Only failures to read the resource are wrapped here; parse errors carry their own line
        // information.
        throw EDFMDefObject("DFM Definition Object Error '" + className + "'" + kCrLf + ExceptionMessage(e));
    }
    const TClassifiedLine header = ClassifyLine(root->FLines, 0);
    if (header.Kind < lkObject || header.Kind > lkInline)
        throw InvalidLineError(root->FLines, 0, root->FKey);
    root->FName = header.Name;
    root->FClassName = header.Value;
    root->FKey = header.Value;
    root->ParseBody(root->FLines, 1, root->FKey);
    return root;
}

TDFMPropertyValue* TDFMObjectDef::FindProperty(const QString& name) const {
    return static_cast<TDFMPropertyValue*>(FProperties.FindByKey(name));
}

// Parses lines from start up to and including this object's "end"; returns the line after it.
int TDFMObjectDef::ParseBody(const TDFMObjectStringList& lines, int start, const QString& rootKey) {
    int index = start;
    bool ended = false;
    // The loop also stops, without an error, when the lines run out before an "end". Lines after
    // the object's own "end" are left to the caller.
    while (!ended && index < int(lines.size())) {
        try {
            index = HandleLine(lines, index, rootKey, ended);
        } catch (const std::exception& e) {
            throw EDFMDefObject(ErrorPrefix(rootKey, index) + kCrLf + ExceptionMessage(e));
        }
    }
    return index;
}

// Handles one line and returns the next; sets ended at this object's "end".
int TDFMObjectDef::HandleLine(const TDFMObjectStringList& lines, int index, const QString& rootKey,
                              bool& ended) {
    const TClassifiedLine line = ClassifyLine(lines, index);
    switch (line.Kind) {
    case lkObject:
    case lkInherited:
    case lkInline: {
        // The child parses its own lines with its own ended flag, so its "end" does not close this
        // object. It joins FChildren only after parsing succeeds; on an exception the unique_ptr
        // frees it.
        auto child = std::make_unique<TDFMObjectDef>(this, line.Name, FModule);
        child->FClassName = line.Value;
        child->FKind = kHeaderKeywords[std::size_t(line.Kind) - 1];
        const int next = child->ParseBody(lines, line.Next, rootKey);
        FChildren.Add(std::move(child));
        return next;
    }
    case lkProperty:
        // Duplicate names are all kept, and FindProperty returns the first.
        FProperties.Add(std::make_unique<TDFMPropertyValue>(this, line.Name, index, line.Value));
        return line.Next;
    case lkEnd:
        ended = true;
        return line.Next;
    case lkInvalid:
        break;
    }
    // Blank lines end up here too, since they are neither a header, an "end" nor a property.
    throw InvalidLineError(lines, index, rootKey);
}

// Both class and module must match, so resources of one class from two folders are cached
// separately. The list keeps ownership of the returned root.
TDFMObjectDef* TDFMObjectManager::FindOrLoad(const QString& module, const QString& className) {
    for (int i = 0; i < Count(); ++i) {
        TDFMObjectDef* root = Items(i);
        if (root->Key() == className && root->Module() == module)
            return root;
    }
    // A failed load throws before Add, so nothing is cached and the next request tries again.
    auto root = TDFMObjectDef::LoadRoot(this, module, className);
    TDFMObjectDef* result = root.get();
    Add(std::move(root));
    return result;
}

TDFMObjectManager& DFMObjectManager() {
    static TDFMObjectManager manager;
    return manager;
}

TSizeConstraints GetDesignConstraints(const TClassRef& formClass) {
    TSizeConstraints result;
    struct Slot {
        const char* Name;
        std::int32_t* Value;
        // Tracked apart from the value because a designed 0 counts: if the derived form stores
        // MaxHeight 0 and its ancestor 600, the result is 0.
        bool Found = false;
    };
    std::array<Slot, 4> slots{{{"Constraints.MaxHeight", &result.MaxHeight},
                               {"Constraints.MaxWidth", &result.MaxWidth},
                               {"Constraints.MinHeight", &result.MinHeight},
                               {"Constraints.MinWidth", &result.MinWidth}}};
    const TClassRef& stop = TFormClass::ClassRef();
    // Stops before TForm, or at the top of the chain for a class that does not descend from it.
    // Each class visited needs a form resource, since FindOrLoad throws when there is none.
    for (const TClassRef* c = &formClass; c && c != &stop; c = c->ClassParent()) {
        const TDFMObjectDef* root = DFMObjectManager().FindOrLoad(kDFMProgramModule, c->ClassName());
        for (Slot& slot : slots) {
            if (slot.Found)
                continue;
            if (const TDFMPropertyValue* p = root->FindProperty(QString::fromLatin1(slot.Name))) {
                *slot.Value = StrToInt(p->Value());
                slot.Found = true;
            }
        }
    }
    return result;
}

// The default covers a missing property, not a missing resource: FindOrLoad's exception passes
// through to the caller.
std::int32_t GetDesignPropertyInt(const TClassRef& classRef, const TClassRef& stopClass,
                                  const QString& propertyName, std::int32_t defaultValue) {
    for (const TClassRef* c = &classRef; c && c != &stopClass; c = c->ClassParent()) {
        const TDFMObjectDef* root = DFMObjectManager().FindOrLoad(kDFMProgramModule, c->ClassName());
        if (const TDFMPropertyValue* p = root->FindProperty(propertyName))
            return StrToInt(p->Value());
    }
    return defaultValue;
}

std::int32_t GetDesignClientHeight(const TClassRef& formClass) {
    return GetDesignPropertyInt(formClass, TFormClass::ClassRef(), QStringLiteral("ClientHeight"), 206);
}
