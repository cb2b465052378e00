#include "XMLConfig.h"

T_DEFINE_CLASS(TXMLConfig, TXMLBase)

namespace {

TFileDialogRequest ConfigFileDialog() {
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Config Files (*.xml)|*.xml|All Files (*.*)|*.*");
    return request;
}

} // namespace

TXMLConfig::TXMLConfig(TObject* owner) : TXMLBase(owner) {}

TXMLConfig* AsXMLConfig(TObject* object) {
    return AsClassOrNull<TXMLConfig>(object);
}

TFileDialogRequest ConfigFileOpenDialog() {
    return ConfigFileDialog();
}

TFileDialogRequest ConfigFileSaveDialog() {
    TFileDialogRequest request = ConfigFileDialog();
    request.MustExist = false;
    request.ConfirmOverwrite = false;
    return request;
}
