/*
 * Creates file streams from a class reference: CreateOfClass fetches the factory that
 * T_DEFINE_STREAM_CLASS stored on the reference, calls it and gives the caller ownership of the
 * new stream. The overloads with and without rights use separate factories.
 */
#include "FileStreamRedef.h"

T_DEFINE_STREAM_CLASS(TFileStreamRedef, TFileStream)

namespace {

[[noreturn]] void RaiseNotRegistered(const TClassRef& cls) {
    throw EStreamError(QStringLiteral("No file stream factory for class %1").arg(cls.ClassName()));
}

} // namespace

TFileStreamRedef::TFileStreamRedef(const QString& fileName, std::uint16_t mode)
    : TFileStream(fileName, mode), FOpenMode(mode) {}

// The flag tells rights given as 0 from rights not given, since FRights is 0 in both cases.
TFileStreamRedef::TFileStreamRedef(const QString& fileName, std::uint16_t mode, std::uint32_t rights)
    : TFileStream(fileName, mode, rights), FOpenMode(mode), FRights(rights), FRightsGiven(true) {}

std::unique_ptr<TFileStreamRedef>
TFileStreamRedef::CreateOfClass(const TClassRef& cls, const QString& fileName, std::uint16_t mode) {
    const auto* factory = cls.Factory<TFactory>();
    // A class defined without T_DEFINE_STREAM_CLASS may carry no factory; stopping here avoids a
    // call through null.
    if (!factory)
        RaiseNotRegistered(cls);
    return std::unique_ptr<TFileStreamRedef>((*factory)(fileName, mode));
}

std::unique_ptr<TFileStreamRedef> TFileStreamRedef::CreateOfClass(const TClassRef& cls,
                                                                  const QString& fileName, std::uint16_t mode,
                                                                  std::uint32_t rights) {
    const auto* factory = cls.Factory<TFactoryWithRights>();
    if (!factory)
        RaiseNotRegistered(cls);
    return std::unique_ptr<TFileStreamRedef>((*factory)(fileName, mode, rights));
}
