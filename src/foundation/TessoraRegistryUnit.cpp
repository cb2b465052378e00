#include "TessoraRegistryUnit.h"

#include "platform/SysUtils.h"

T_DEFINE_CLASS(TTessoraRegEntries, TObject)

namespace {

const QString SoftwareKey = QStringLiteral("\\Software");
const QString RecentFilesSubKey = QStringLiteral("RecentFiles");
const QString SettingsSubKey = QStringLiteral("Settings");
const QString CountryCodeValue = QStringLiteral("CountryCodeDefault");

QString FileValueName(int index) {
    return QStringLiteral("File") + IntToStr(index);
}

// A menu caption that shows the path as it is.
QString EntryCaption(const QString& path) {
    QString caption = path;
    return caption.replace(u'&', QStringLiteral("&&"));
}

void ShowEntry(QAction& entry, const QString& path, int index) {
    entry.setText(EntryCaption(path));
    entry.setData(index);
    entry.setVisible(true);
}

void HideEntry(QAction& entry) {
    entry.setData(-1);
    entry.setVisible(false);
}

} // namespace

TTessoraRegEntries::TTessoraRegEntries(std::unique_ptr<TRegistryStore> store)
    : FStore(store ? std::move(store) : std::make_unique<TFileRegistryStore>()),
      FProgramKey(QStringLiteral("KavroTech\\Tessora")) {}

TTessoraRegEntries::~TTessoraRegEntries() = default;

QString TTessoraRegEntries::RecentFilesKey() const {
    return SoftwareKey + u'\\' + FProgramKey + u'\\' + RecentFilesSubKey;
}

QString TTessoraRegEntries::SettingsKey() const {
    return SoftwareKey + u'\\' + FProgramKey + u'\\' + SettingsSubKey;
}

bool TTessoraRegEntries::LoadRecentFiles() {
    FRecentFiles.clear();
    const QString key = RecentFilesKey();
    for (int i = 0; i < FMaxRecentFiles; ++i) {
        QString path;
        if (!FStore->ReadString(key, FileValueName(i), path) || path.isEmpty())
            break;
        FRecentFiles.append(path);
    }
    return !FRecentFiles.isEmpty();
}

bool TTessoraRegEntries::SaveRecentFiles() {
    TRegistryValues values;
    for (int i = 0; i < FRecentFiles.size(); ++i)
        values.append({FileValueName(i), FRecentFiles[i]});
    return FStore->ReplaceKey(RecentFilesKey(), values);
}

void TTessoraRegEntries::AddRecentFile(const QString& fileName) {
    LoadRecentFiles();
    MoveToTopOfList(fileName, FRecentFiles, FMaxRecentFiles);
    SaveRecentFiles();
    RefreshMenu();
}

QString TTessoraRegEntries::GetMostRecentFile() {
    LoadRecentFiles();
    return FRecentFiles.isEmpty() ? QString() : FRecentFiles.first();
}

QString TTessoraRegEntries::GetCountryCodeDefault() {
    QString code;
    if (FStore->ReadString(SettingsKey(), CountryCodeValue, code))
        FCountryCodeDefault = code;
    return FCountryCodeDefault;
}

void TTessoraRegEntries::SetCountryCodeDefault(const QString& code) {
    FCountryCodeDefault = code;
    FStore->WriteString(SettingsKey(), CountryCodeValue, code);
}

bool TTessoraRegEntries::ReadWindowPlacement() {
    const QString key = SettingsKey();
    const std::pair<const char16_t*, int*> fields[] = {{u"Width", &FPlacement.Width},
                                                       {u"Height", &FPlacement.Height},
                                                       {u"Left", &FPlacement.Left},
                                                       {u"Top", &FPlacement.Top},
                                                       {u"Splitter", &FPlacement.Splitter}};
    for (const auto& [name, field] : fields) {
        QString text;
        std::int32_t value = 0;
        if (!FStore->ReadString(key, QString::fromUtf16(name), text) || !TryStrToInt(text, value))
            return false;
        *field = value;
    }
    return true;
}

void TTessoraRegEntries::WriteWindowPlacement() {
    FStore->WriteStrings(SettingsKey(), {{QStringLiteral("Width"), IntToStr(FPlacement.Width)},
                                         {QStringLiteral("Height"), IntToStr(FPlacement.Height)},
                                         {QStringLiteral("Left"), IntToStr(FPlacement.Left)},
                                         {QStringLiteral("Top"), IntToStr(FPlacement.Top)},
                                         {QStringLiteral("Splitter"), IntToStr(FPlacement.Splitter)}});
}

const QList<QPointer<QAction>>& TTessoraRegEntries::BuildRecentFilesMenu(QObject* fileMenu, QAction* anchor,
                                                                         const TInsertEntry& insert,
                                                                         const TEntryClicked& clicked,
                                                                         int count) {
    LoadRecentFiles();
    FMenuEntries.clear();
    for (int i = 0; i < count; ++i) {
        auto* entry = new QAction(IntToStr(i), fileMenu);
        entry->setVisible(false);
        entry->setData(i);
        QObject::connect(entry, &QAction::triggered, entry, [entry, clicked] {
            if (clicked)
                clicked(entry);
        });
        insert(anchor, entry);
        FMenuEntries.append(entry);
    }
    FMaxRecentFiles = count;
    return FMenuEntries;
}

void TTessoraRegEntries::RefreshMenu() {
    if (FMenuEntries.isEmpty())
        return;
    LoadRecentFiles();
    for (int i = 0; i < FMenuEntries.size(); ++i) {
        QAction* entry = FMenuEntries[i];
        if (!entry)
            continue;
        if (i < FRecentFiles.size())
            ShowEntry(*entry, FRecentFiles[i], i);
        else
            HideEntry(*entry);
    }
    if (!FHideFilter)
        return;
    for (QAction* entry : std::as_const(FMenuEntries))
        if (entry && entry->data().toInt() >= 0)
            entry->setVisible(!FHideFilter(FRecentFiles[entry->data().toInt()]));
}

void TTessoraRegEntries::HideMenu() {
    for (QAction* entry : std::as_const(FMenuEntries))
        if (entry)
            entry->setVisible(false);
}

int MoveToTopOfList(const QString& name, TStringArray& list, int maximum) {
    const QString key = UpperCase(Trim(name));
    for (int i = 0; i < list.size(); ++i) {
        if (UpperCase(Trim(list[i])) != key)
            continue;
        list.removeAt(i);
        list.prepend(name);
        return i;
    }
    list.prepend(name);
    while (list.size() > std::max(maximum, 1))
        list.removeLast();
    return -1;
}
