/*
 * Lets code show boxes and prompts without knowing who draws them: Instance() returns the
 * installed object, or a headless one while the pointer is null. PasswordPrompt, TextBox and
 * InputNumber have fallbacks here that build on the pure virtual calls or answer cancel.
 */
#include "UiServices.h"

#include <QTextStream>

namespace {

// Answers with the default result and writes every text to stderr.
class THeadlessUiServices final : public TUiServices {
public:
    int MessageBox(TMsgDlgType, const QString& text, unsigned, int defaultResult) override {
        QTextStream(stderr) << text << Qt::endl;
        return defaultResult;
    }
    bool InputQuery(const QString&, const QString& prompt, QString&, bool) override {
        QTextStream(stderr) << prompt << Qt::endl;
        return false;
    }
    bool OpenFileDialog(const TFileDialogRequest&, QString&) override { return false; }
    bool SaveFileDialog(const TFileDialogRequest&, QString&) override { return false; }
};

THeadlessUiServices& Headless() {
    static THeadlessUiServices headless;
    return headless;
}

// Not owned: an installed object must stay alive until another one or nullptr replaces it.
TUiServices* gInstalled = nullptr;

} // namespace

int TUiServices::PasswordPrompt(const QString& caption, int /*minLength*/, int maxLength,
                                bool /*newPassword*/, QString& password) {
    // A local value leaves the caller's password untouched on cancel.
    QString value;
    if (!InputQuery(caption, QStringLiteral("Password"), value, true))
        return mrCancel;
    // Cuts silently: with maxLength 8 a ten-character answer loses its last two.
    password = value.left(maxLength);
    return mrOk;
}

int TUiServices::TextBox(const QString& /*caption*/, const QString& text) {
    return MessageBox(TMsgDlgType::Information, text, mbOK | mbCancel, mrOk);
}

bool TUiServices::InputNumber(const QString& /*caption*/, const QString& /*label*/, std::int32_t& /*value*/,
                              std::int32_t /*minimum*/, std::int32_t /*maximum*/) {
    return false;
}

TUiServices& TUiServices::Instance() {
    return gInstalled ? *gInstalled : Headless();
}

void TUiServices::Install(TUiServices* services) {
    gInstalled = services;
}

// FPrevious is read before the body replaces the pointer; nested scopes must end in reverse order.
TUiServicesScope::TUiServicesScope(TUiServices& services) : FPrevious(gInstalled) {
    TUiServices::Install(&services);
}

TUiServicesScope::~TUiServicesScope() {
    TUiServices::Install(FPrevious);
}
