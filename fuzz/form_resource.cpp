// A form resource in the form text notation, parsed into its object tree, with every property read as
// the design-value helpers read it.
#include "FuzzSupport.h"

#include "foundation/DFM_Object.h"
#include "platform/SysUtils.h"

namespace {

void ReadEveryProperty(const TDFMObjectDef& object) {
    for (int i = 0; i < object.Properties().Count(); ++i)
        ReadAllowingProgramErrors([&] { StrToInt(object.Properties().Items(i)->Value()); });
    object.FindProperty(QStringLiteral("ClientHeight"));
    for (int i = 0; i < object.Children().Count(); ++i)
        ReadEveryProperty(*object.Children().Items(i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteScratchFile(QStringLiteral("TFORM_FUZZ"), FuzzBytes(data, size));
    ReadAllowingProgramErrors([] {
        const auto root = TDFMObjectDef::LoadRoot(nullptr, ScratchFolder(), QStringLiteral("TForm_Fuzz"));
        ReadEveryProperty(*root);
    });
    return 0;
}
