// A project-like document loaded from its file: the header, the versions, the password-encrypted data
// element and the typed readers over every node, then laid over a second document.
#include "FuzzSupport.h"

#include "foundation/MSXMLFunctions.h"
#include "foundation/VersionObj.h"
#include "foundation/XMLBase.h"

namespace {

// The typed readers over the node and each node below it.
void ReadEveryNode(const IXMLNode& node, int depth) {
    if (depth > 16)
        return;
    TXMLBase::ReadText(node);
    TXMLBase::ReadCDataText(node);
    TXMLBase::ReadValChild(node);
    TXMLBase::ReadInteger(node, -100, 100, 7);
    TXMLBase::ReadBoolean(node, true);
    TXMLBase::ReadBooleanCData(node, false);
    TXMLBase::ReadItemValue(node, QStringLiteral("name"));
    std::int32_t value = 0;
    TryGetNodeIntValue(node, value);
    GetXMLNodePath(node, true);
    GetDOMNodePath(node, false);
    for (const IXMLNode& attribute : node.Attributes())
        ReadEveryNode(attribute, depth + 1);
    for (const IXMLNode& child : node.ChildNodes())
        ReadEveryNode(child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = WriteScratchFile(QStringLiteral("project.xml"), FuzzBytes(data, size));
    TXMLBase document(nullptr);
    document.SetReadOnly(true);
    document.SetKeepFileOpen(false);
    document.CreateAppVersion();
    document.CreateFileVersion();
    document.SetFileName(path);
    bool loaded = false;
    // A text that is not well-formed raises; whatever loads is read without failures.
    ReadAllowingProgramErrors([&] {
        document.Load();
        loaded = true;
    });
    if (!loaded)
        return 0;
    document.SetAppVersion(document.ReadAppVersionAttribute());
    document.SetFileVersion(document.ReadFileVersionAttribute());
    document.ReadBrandAttribute();
    const IXMLNode root = document.DocumentElement();
    if (root.IsNull())
        return 0;
    ReadEveryNode(root, 0);
    document.EncryptedDataNode = TXMLBase::FindChildByName(root, QStringLiteral("EncryptedData"), true, 0);
    if (!document.EncryptedDataNode.IsNull()) {
        document.SetPassword(QStringLiteral("password"));
        // Damaged encrypted data raises the program's error, which names the damage.
        ReadAllowingProgramErrors([&] {
            if (document.DecryptSubDocument())
                ReadEveryNode(document.PlainDataNode, 0);
        });
    }
    TXMLBase base(nullptr);
    base.LoadFromText(QStringLiteral("<Project><Units/></Project>"));
    base.MergeDocument(document);
    return 0;
}
