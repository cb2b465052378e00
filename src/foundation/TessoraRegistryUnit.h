// The per-user registry settings: recent files, window placement, default country.
#pragma once

#include "CommonTypesAndConstants.h"
#include "platform/ClassRef.h"
#include "platform/RegistryStore.h"

#include <QAction>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The main window's size, position and navigator width in pixels.
// The main window's restored size and its frame's top-left corner, the navigator's width and whether
// the window was maximised (absent in older settings: not maximised).
struct TWindowPlacement {
    int Width = 0;
    int Height = 0;
    int Left = 0;
    int Top = 0;
    int Splitter = 0;
    int Maximized = 0;
};

// The program's per-user settings: the recent project files with their File menu entries, the default
// country code and the main window's placement.
class TTessoraRegEntries : public TObject {
    T_DECLARE_CLASS(TTessoraRegEntries)
public:
    // Whether a recent file's menu entry is hidden.
    using THideFilter = std::function<bool(const QString& fileName)>;
    // Puts a new entry into the File menu just above the anchor entry.
    using TInsertEntry = std::function<void(QAction* anchor, QAction* entry)>;
    // Called with the chosen entry; its data is the file's index in RecentFiles().
    using TEntryClicked = std::function<void(QAction* entry)>;

    // Without a store the values live in the per-user settings file.
    explicit TTessoraRegEntries(std::unique_ptr<TRegistryStore> store = nullptr);
    ~TTessoraRegEntries() override;

    // The key below "\Software" ("KavroTech\Tessora" until set).
    const QString& GetProgramKey() const { return FProgramKey; }
    void SetProgramKey(const QString& key) { FProgramKey = key; }
    QString RecentFilesKey() const;
    QString SettingsKey() const;

    // Reads "File0", "File1" ... up to the maximum, stopping at the first missing or empty value; whether
    // any entry was read.
    bool LoadRecentFiles();
    // Rewrites the whole list; false when the key cannot be created.
    bool SaveRecentFiles();
    // Re-reads the list, puts the file on top, saves the list and refreshes the menu.
    void AddRecentFile(const QString& fileName);
    QString GetMostRecentFile();
    int RecentFileCount() const { return int(FRecentFiles.size()); }
    const TStringArray& RecentFiles() const { return FRecentFiles; }
    int GetMaxRecentFiles() const { return FMaxRecentFiles; }

    // Reads the stored default; a failure leaves the last known one.
    QString GetCountryCodeDefault();
    void SetCountryCodeDefault(const QString& code);

    // Reads "Width", "Height", "Left", "Top" and "Splitter" in that order; false at the first one missing
    // or not a number, the values read before it kept.
    bool ReadWindowPlacement();
    void WriteWindowPlacement();
    const TWindowPlacement& GetWindowPlacement() const { return FPlacement; }
    void SetWindowPlacement(const TWindowPlacement& placement) { FPlacement = placement; }

    // Makes count hidden entries owned by the File menu, in index order above the anchor, and makes
    // count the list's maximum.
    const QList<QPointer<QAction>>& BuildRecentFilesMenu(QObject* fileMenu, QAction* anchor,
                                                         const TInsertEntry& insert,
                                                         const TEntryClicked& clicked, int count);
    // Re-reads the list and shows one entry per file, hiding those the hide filter names.
    void RefreshMenu();
    void HideMenu();
    void SetHideFilter(THideFilter filter) { FHideFilter = std::move(filter); }
    const QList<QPointer<QAction>>& MenuEntries() const { return FMenuEntries; }

    // The serial module configurator's last port number and slave address ("VTQPort", "VTQSlaveAddress" in
    // the settings key, decimal text); false when one is missing or no number.
    bool ReadVTQConnection(int& port, int& slaveAddress);
    void WriteVTQConnection(int port, int slaveAddress);

private:
    std::unique_ptr<TRegistryStore> FStore;
    QString FCountryCodeDefault;
    QString FProgramKey;
    TStringArray FRecentFiles;
    int FMaxRecentFiles = 4;
    QList<QPointer<QAction>> FMenuEntries;
    TWindowPlacement FPlacement;
    THideFilter FHideFilter;
};

// The program's registry settings while the main window holds them; nil otherwise.
TTessoraRegEntries* TessoraRegistry();
void SetTessoraRegistry(TTessoraRegEntries* registry);

// Puts the name at the top of the list: an entry that matches it (trimmed, any case) moves up and takes
// the new spelling; otherwise the list grows up to the maximum, the oldest entry falling out. The former
// index, or -1.
int MoveToTopOfList(const QString& name, TStringArray& list, int maximum);
