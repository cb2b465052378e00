// The password-encrypted data element of a project file: hexadecimal cipher text of the deflated XML.
#include "FuzzSupport.h"

#include "foundation/KvAesWrapperUnt.h"
#include "foundation/PasswordToAESKey.h"
#include "foundation/XMLBase.h"

// The first byte: bit 0 takes the rest as the plain XML text, encrypted as the program writes it;
// otherwise the rest is the element's text as it stands.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const QString password = QStringLiteral("password");
    QString text = FuzzLatin1(data + 1, size - 1);
    if (data[0] & 1) {
        TKvAesWrapper cipher;
        cipher.SetKey128(DeriveAESKeyFromPassword(password));
        text = cipher.EncryptCompressedToHex(text);
    }
    // A text that does not decrypt is a wrong password (false) or damaged data (the program's exception).
    ReadAllowingProgramErrors([&] {
        TXMLBase document(nullptr);
        document.LoadFromText(QStringLiteral("<Project><EncryptedData/></Project>"));
        document.EncryptedDataNode =
            TXMLBase::FindChildByName(document.DocumentElement(), QStringLiteral("EncryptedData"), true, 0);
        document.WriteText(document.EncryptedDataNode, text);
        document.SetPassword(password);
        document.DecryptSubDocument();
    });
    ReadAllowingProgramErrors([&] {
        TKvAesWrapper cipher;
        cipher.SetKey128(DeriveAESKeyFromPassword(password));
        cipher.DecryptCompressedFromHex(text);
    });
    return 0;
}
