/*
 * Reads and writes the program's per-user settings through a registry store and keeps the recent
 * files menu in step with them. The recent files list in memory is a working copy: it is reloaded
 * before it is changed or shown, and a change is saved before the menu is refreshed.
 * BuildRecentFilesMenu creates a fixed set of hidden entries once, and RefreshMenu later fills,
 * shows or hides them. Window placement and connection values are stored as decimal text in the
 * settings key. A single program-wide pointer gives other code access to the object.
 */
#include "TessoraRegistryUnit.h"

#include "platform/SysUtils.h"

#include <array>
#include <utility>

T_DEFINE_CLASS(TTessoraRegEntries, TObject)

namespace {

const QString SoftwareKey = QStringLiteral("\\Software");
const QString RecentFilesSubKey = QStringLiteral("RecentFiles");
const QString SettingsSubKey = QStringLiteral("Settings");
const QString CountryCodeValue = QStringLiteral("CountryCodeDefault");
const QString MaximizedValue = QStringLiteral("Maximized");

QString FileValueName(int index) {
    return QStringLiteral("File") + IntToStr(index);
}

// A menu caption that shows the path as it is.
QString EntryCaption(const QString& path) {
    QString caption = path;
    // A single ampersand in a menu text marks a shortcut letter, so it is doubled: "R&D" is passed
    // on as "R&&D" and shows as "R&D".
    return caption.replace(u'&', QStringLiteral("&&"));
}

// The stored names of the placement's values, in their stored order.
std::array<std::pair<QString, int*>, 5> PlacementValues(TWindowPlacement& placement) {
    // Reading and writing both go through this table, so the names cannot drift apart. The
    // pointers lead into the given placement and are valid only as long as it exists.
    return {{{QStringLiteral("Width"), &placement.Width},
             {QStringLiteral("Height"), &placement.Height},
             {QStringLiteral("Left"), &placement.Left},
             {QStringLiteral("Top"), &placement.Top},
             {QStringLiteral("Splitter"), &placement.Splitter}}};
}

void SetEntry(QAction& entry, const QString& path, int index, bool visible) {
    entry.setText(EntryCaption(path));
    // The index lets the click handler find the file in RecentFiles().
    entry.setData(index);
    entry.setVisible(visible);
}

void HideEntry(QAction& entry) {
    // -1 marks an entry that stands for no file.
    entry.setData(-1);
    entry.setVisible(false);
}

} // namespace

// A null store is replaced by a TFileRegistryStore, so FStore is set in either case and the
// methods use it without a check.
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
        // The names must be numbered without a gap: if "File1" is missing, "File2" is not read.
        if (!FStore->ReadString(key, FileValueName(i), path) || path.isEmpty())
            break;
        FRecentFiles.append(path);
    }
    return !FRecentFiles.isEmpty();
}

bool TTessoraRegEntries::SaveRecentFiles() {
    TRegistryValues values;
    // Names follow the position in the list, starting with "File0" for the most recent file, which
    // is the numbering LoadRecentFiles expects.
    for (int i = 0; i < FRecentFiles.size(); ++i)
        values.append({FileValueName(i), FRecentFiles[i]});
    return FStore->ReplaceKey(RecentFilesKey(), values);
}

void TTessoraRegEntries::AddRecentFile(const QString& fileName) {
    // The stored list is read first so that entries written to the store since the last load are
    // kept. Saving must come before RefreshMenu, which reads the list from the store again.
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
    // A successful read also updates the remembered code, which is the answer when a later read
    // fails.
    if (FStore->ReadString(SettingsKey(), CountryCodeValue, code))
        FCountryCodeDefault = code;
    return FCountryCodeDefault;
}

void TTessoraRegEntries::SetCountryCodeDefault(const QString& code) {
    FCountryCodeDefault = code;
    FStore->WriteString(SettingsKey(), CountryCodeValue, code);
}

bool TTessoraRegEntries::ReadVTQConnection(int& port, int& slaveAddress) {
    QString portText;
    QString addressText;
    std::int32_t portValue = 0;
    std::int32_t addressValue = 0;
    // Both texts must be present and numeric before either output is written, so on false the
    // caller's values are unchanged.
    if (!FStore->ReadString(SettingsKey(), QStringLiteral("VTQPort"), portText) ||
        !FStore->ReadString(SettingsKey(), QStringLiteral("VTQSlaveAddress"), addressText) ||
        !TryStrToInt(portText, portValue) || !TryStrToInt(addressText, addressValue))
        return false;
    port = portValue;
    slaveAddress = addressValue;
    return true;
}

void TTessoraRegEntries::WriteVTQConnection(int port, int slaveAddress) {
    FStore->WriteStrings(SettingsKey(), {{QStringLiteral("VTQPort"), IntToStr(port)},
                                         {QStringLiteral("VTQSlaveAddress"), IntToStr(slaveAddress)}});
}

bool TTessoraRegEntries::ReadWindowPlacement() {
    const QString key = SettingsKey();
    // Each value goes straight into FPlacement, so a failure halfway leaves the earlier fields new
    // and the later ones, Maximized included, as they were.
    for (const auto& [name, field] : PlacementValues(FPlacement)) {
        QString text;
        std::int32_t value = 0;
        if (!FStore->ReadString(key, name, text) || !TryStrToInt(text, value))
            return false;
        *field = value;
    }
    QString maximized;
    std::int32_t flag = 0;
    // Unlike the five values above, a missing or non-numeric flag does not fail the read; it
    // counts as 0. Any number other than 0 becomes 1.
    FPlacement.Maximized =
        FStore->ReadString(key, MaximizedValue, maximized) && TryStrToInt(maximized, flag) && flag != 0 ? 1
                                                                                                        : 0;
    return true;
}

void TTessoraRegEntries::WriteWindowPlacement() {
    TRegistryValues values;
    for (const auto& [name, field] : PlacementValues(FPlacement))
        values.append({name, IntToStr(*field)});
    values.append({MaximizedValue, IntToStr(FPlacement.Maximized != 0 ? 1 : 0)});
    FStore->WriteStrings(SettingsKey(), values);
}

const QList<QPointer<QAction>>& TTessoraRegEntries::BuildRecentFilesMenu(QObject* fileMenu, QAction* anchor,
                                                                         const TInsertEntry& insert,
                                                                         const TEntryClicked& clicked,
                                                                         int count) {
    LoadRecentFiles();
    FMenuEntries.clear();
    for (int i = 0; i < count; ++i) {
        // The parent fileMenu owns the entry. The list holds only a QPointer, which turns null
        // when the entry is destroyed, hence the null checks in RefreshMenu and HideMenu.
        auto* entry = new QAction(IntToStr(i), fileMenu);
        entry->setVisible(false);
        entry->setData(i);
        // The handler is captured by copy, so it outlives this call, and with the entry as context
        // the connection ends when the entry is destroyed. An empty handler is allowed here, but
        // insert is called without a check and must be set.
        QObject::connect(entry, &QAction::triggered, entry, [entry, clicked] {
            if (clicked)
                clicked(entry);
        });
        insert(anchor, entry);
        FMenuEntries.append(entry);
    }
    // Later loads and additions use this limit, so the list holds no more files than there are
    // entries.
    FMaxRecentFiles = count;
    return FMenuEntries;
}

void TTessoraRegEntries::RefreshMenu() {
    // Without a built menu there is nothing to show, and the store is not read.
    if (FMenuEntries.isEmpty())
        return;
    LoadRecentFiles();
    for (int i = 0; i < FMenuEntries.size(); ++i) {
        QAction* entry = FMenuEntries[i];
        if (!entry)
            continue;
        // A file the filter hides keeps its entry and index, so the indexes of the following
        // entries still match RecentFiles(). Entries beyond the list are hidden and lose their
        // index.
        if (i < FRecentFiles.size())
            SetEntry(*entry, FRecentFiles[i], i, !FHideFilter || !FHideFilter(FRecentFiles[i]));
        else
            HideEntry(*entry);
    }
}

void TTessoraRegEntries::HideMenu() {
    for (QAction* entry : std::as_const(FMenuEntries))
        if (entry)
            entry->setVisible(false);
}

int MoveToTopOfList(const QString& name, TStringArray& list, int maximum) {
    // Only the comparison uses the trimmed, upper-cased form; the name is stored as given. With
    // "a" and "B" in the list, adding "b" returns 1 and leaves "b", "a".
    const QString key = UpperCase(Trim(name));
    for (int i = 0; i < list.size(); ++i) {
        if (UpperCase(Trim(list[i])) != key)
            continue;
        list.removeAt(i);
        list.prepend(name);
        // A move does not change the length, so the maximum is not applied on this path.
        return i;
    }
    list.prepend(name);
    // At least one entry is kept, so the name just added survives a maximum of 0 or less. With a
    // maximum of 4, a fifth name pushes out the last one.
    while (list.size() > std::max(maximum, 1))
        list.removeLast();
    return -1;
}

namespace {

TTessoraRegEntries*& ProgramRegistry() {
    // The pointer starts as null and does not own the object. Whoever sets it must reset it before
    // the object is destroyed.
    static TTessoraRegEntries* registry = nullptr;
    return registry;
}

} // namespace

TTessoraRegEntries* TessoraRegistry() {
    return ProgramRegistry();
}

void SetTessoraRegistry(TTessoraRegEntries* registry) {
    ProgramRegistry() = registry;
}
