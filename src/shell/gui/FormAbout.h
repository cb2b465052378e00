// The about box.
#pragma once

#include "views/Form.h"

#include <QUrl>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;

// "About": product name, version, rights notice, the help link (opened in the default browser when
// clicked) and a comments line. Made once at start and shown modally on demand.
class TForm_About : public TForm {
    Q_OBJECT
public:
    // Opens an address; the desktop's default handler unless a test replaces it.
    using TLinkOpener = std::function<void(const QUrl& url)>;

    explicit TForm_About(QObject* owner);

    // Fills the labels from the settings and the program's version.
    void FormShow();
    void Label_LinkClick();
    static void SetLinkOpener(TLinkOpener opener);

    QFrame* Panel = nullptr;
    QLabel* Label_ProductName = nullptr;
    QLabel* Label_Version = nullptr;
    QLabel* Label_Copyright = nullptr;
    QLabel* Label_Link = nullptr;
    QLabel* Label_Comments = nullptr;
    QPushButton* Button_OK = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
};
