// A report template file, read into its layout and written back as text.
#include "FuzzSupport.h"

#include "shell/gui/ReportTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = WriteScratchFile(QStringLiteral("fuzz.fr3"), FuzzBytes(data, size));
    ReadAllowingProgramErrors([&] {
        const TReportTemplate layout = TReportTemplate::LoadFromFile(path);
        TReportTemplate::FromXml(layout.ToXml());
    });
    return 0;
}
