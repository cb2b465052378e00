// What a device conversation needs to reach and enter a module: TLoginParams and TLoginList.
#pragma once

#include "foundation/CommonTypesAndConstants.h"
#include "platform/ClassRef.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// The module's configuration file, reached by FTP.
inline const QString ModuleConfigFileName = QStringLiteral("/mnt/fat/config.conf");

// An ordered list of logins, each a user name, "=" and a password, with the one tried now.
class TLoginList : public TObject {
    T_DECLARE_CLASS(TLoginList)
public:
    // One entry: the default login word as user name and as password.
    TLoginList();
    TLoginList(const TLoginList&) = delete;
    TLoginList& operator=(const TLoginList&) = delete;

    // Empties the list, then appends each text unless an equal one (ignoring case) is there already.
    void SetLogins(const TStringArray& logins);
    // The entries, the current index and the default user of the other list.
    void Assign(const TLoginList& other);
    std::unique_ptr<TLoginList> Clone() const;
    void Next() { ++FCurrentIndex; }
    bool HasCurrent() const { return FCurrentIndex >= 0 && FCurrentIndex < FLogins.size(); }
    // The text before the first "=" of the current entry, and the text after it.
    QString CurrentUser() const;
    QString CurrentPassword() const;

    const QStringList& Logins() const { return FLogins; }
    std::int32_t CurrentIndex() const { return FCurrentIndex; }
    const QString& DefaultUser() const { return FDefaultUser; }

private:
    QString Current() const { return HasCurrent() ? FLogins.at(FCurrentIndex) : QString(); }

    QStringList FLogins;
    std::int32_t FCurrentIndex = 0;
    QString FDefaultUser;
};

TLoginList* AsLoginList(TObject* object);

// The addresses, ports, files and login of one transfer; copied by value.
struct TLoginParams {
    QString FTPHost;
    QString TelnetHost;
    std::int32_t FTPPort = 21;
    std::int32_t TelnetPort = 23;
    QString RemoteFile = ModuleConfigFileName;
    // Used instead of the transfer stream when there is none.
    QString LocalFile;
    // Not owned: receivers clone it.
    TLoginList* LoginList = nullptr;
    QString UserName;
    QString Password;
};
