// A project file: its root, the one data section, the version check, the password and the skeleton.
#include "FuzzSupport.h"

#include "platform/ScriptedUiServices.h"
#include "project/XMLProject.h"

// The user answers Yes to the version warning and gives the password "password"; the file is saved again
// after the skeleton is bound, which encrypts an encrypted file anew.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = WriteScratchFile(QStringLiteral("Project.cdb"), FuzzBytes(data, size));
    TScriptedUiServices ui;
    TUiServicesScope scope(ui);
    ui.QueueResult(mrYes);
    ui.QueuePassword(true, QStringLiteral("password"));
    ReadAllowingProgramErrors([&] {
        TXMLProject document(nullptr);
        document.SetFileName(path);
        document.Load();
        document.BindProjectNodes(document.DataSection());
        document.WriteSystemAddress(1);
        document.Save();
    });
    return 0;
}
