// A definition document read into the definition tree, as the program reads its object and view
// definitions in developer mode, with every element then asked for as a definition.
#include "FuzzSupport.h"

#include "definitions/ModelRegistrations.h"
#include "definitions/XMLApp.h"
#include "definitions/XMLReferenceBaseObject.h"
#include "platform/ProgramFile.h"

namespace {

// Each element below the node, by its XPath from the definition root.
void AskForEveryElement(TXMLReferenceBase& root, const TXmlNode& node, const QString& path, int depth) {
    if (depth > 8)
        return;
    int index = 0;
    for (const TXmlNode& child : node.ChildNodes()) {
        if (child.NodeType() != ntElement)
            continue;
        const QString childPath = path + child.NodeName() + QStringLiteral("[%1]").arg(++index);
        ReadAllowingProgramErrors(
            [&] { root.FindOrCreateByPath(TXMLReferenceObject::ClassRef(), childPath, true); });
        AskForEveryElement(root, child, childPath + QLatin1Char('/'), depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TModelRegistrations registrations;
    SetProgramFilePath(ScratchFolder() + QStringLiteral("Tessora"));
    const QByteArray bytes = FuzzBytes(data, size);
    WriteScratchFile(QStringLiteral("TessoraO.XML"), bytes);
    WriteScratchFile(QStringLiteral("TessoraV.XML"), bytes);
    ReadAllowingProgramErrors([] {
        TApplicationDefinitions definitions;
        definitions.Load(false, {}, {});
        TXMLReferenceBase* root = definitions.ObjectDefinitions()->Definitions();
        const TXmlNode element = definitions.ObjectDefinitions()->DocumentElement();
        if (root && !element.IsNull())
            AskForEveryElement(*root, element, QString(), 0);
    });
    return 0;
}
