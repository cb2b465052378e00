/*
 * Loads a module configuration document through the base class after a size check, puts the file's
 * name into the errors it raises, and fills in the dialog requests for choosing such a file.
 */
#include "XMLConfig.h"

#include "foundation/Exceptions.h"

#include <QFileInfo>

T_DEFINE_CLASS(TXMLConfig, TXMLBase)

namespace {

TFileDialogRequest ConfigFileDialog() {
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Config Files (*.xml)|*.xml|All Files (*.*)|*.*");
    return request;
}

} // namespace

TXMLConfig::TXMLConfig(TObject* owner) : TXMLBase(owner) {}

void TXMLConfig::Load() {
    const QString cannotOpen = "Cannot open file \"" + FileName() + "\". ";
    QString reason;
    if (FileOverSizeLimit(QFileInfo(FileName()).size(), MaxFileBytes,
                          QStringLiteral("module configuration file"), reason))
        throw EXMLBase(cannotOpen + reason);
    try {
        TXMLBase::Load();
    } catch (const EXmlTooDeep&) {
        // Rethrown as it is, so callers still see the separate type; other DOM errors continue
        // below with the file name in front.
        throw;
    } catch (const EXmlDomError& e) {
        throw EXmlDomError(cannotOpen + e.Message());
    }
}

TXMLConfig* AsXMLConfig(TObject* object) {
    return AsClassOrNull<TXMLConfig>(object);
}

TFileDialogRequest ConfigFileOpenDialog() {
    return ConfigFileDialog();
}

TFileDialogRequest ConfigFileSaveDialog() {
    TFileDialogRequest request = ConfigFileDialog();
    // The target may be a file that does not exist yet.
    request.MustExist = false;
    request.ConfirmOverwrite = false;
    return request;
}
