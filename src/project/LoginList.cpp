/*
 * Keeps "user=password" texts in order with an index that selects the one in use; the user and
 * password getters split the selected entry at its first "=" and give empty texts once the index
 * lies outside the list.
 */
#include "LoginList.h"

#include "foundation/IniUnit.h"

T_DEFINE_CLASS(TLoginList, TObject)

TLoginList::TLoginList() : FDefaultUser(DefaultDeviceLogin()) {
    SetLogins({FDefaultUser + QLatin1Char('=') + FDefaultUser});
}

void TLoginList::SetLogins(const TStringArray& logins) {
    FLogins.clear();
    for (const QString& login : logins)
        if (!FLogins.contains(login, Qt::CaseInsensitive))
            FLogins.append(login);
}

void TLoginList::Assign(const TLoginList& other) {
    FLogins = other.FLogins;
    FCurrentIndex = other.FCurrentIndex;
    FDefaultUser = other.FDefaultUser;
}

std::unique_ptr<TLoginList> TLoginList::Clone() const {
    auto clone = std::make_unique<TLoginList>();
    clone->Assign(*this);
    return clone;
}

QString TLoginList::CurrentUser() const {
    return Current().section(QLatin1Char('='), 0, 0);
}

QString TLoginList::CurrentPassword() const {
    const QString entry = Current();
    const qsizetype separator = entry.indexOf(QLatin1Char('='));
    // An entry "a=b=c" gives the password "b=c"; one without "=" has an empty password.
    return separator < 0 ? QString() : entry.mid(separator + 1);
}

TLoginList* AsLoginList(TObject* object) {
    return dynamic_cast<TLoginList*>(object);
}
