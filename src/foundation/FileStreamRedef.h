// The file stream created by class, with its open mode and rights.
#pragma once

#include "platform/Streams.h"

#include <memory>

// A file stream that keeps its open mode (fmCreate = 65535 creates) and the rights it was given. Created
// by class through the factories that each stream class carries.
class TFileStreamRedef : public TFileStream {
    T_DECLARE_CLASS(TFileStreamRedef)
public:
    using TFactory = TFileStreamRedef*(const QString& fileName, std::uint16_t mode);
    using TFactoryWithRights = TFileStreamRedef*(const QString& fileName, std::uint16_t mode,
                                                 std::uint32_t rights);

    TFileStreamRedef(const QString& fileName, std::uint16_t mode);
    TFileStreamRedef(const QString& fileName, std::uint16_t mode, std::uint32_t rights);

    std::uint16_t OpenMode() const { return FOpenMode; }
    std::uint32_t Rights() const { return FRights; }
    bool RightsGiven() const { return FRightsGiven; }

    // Sets both factories of class T on its class reference (see T_DEFINE_STREAM_CLASS).
    template <class T> static bool SetFactories(const TClassRef& classRef) {
        classRef.SetFactory<TFactory>([](const QString& fileName, std::uint16_t mode) -> TFileStreamRedef* {
            return new T(fileName, mode);
        });
        classRef.SetFactory<TFactoryWithRights>(
            [](const QString& fileName, std::uint16_t mode, std::uint32_t rights) -> TFileStreamRedef* {
                return new T(fileName, mode, rights);
            });
        return true;
    }
    // Creates a stream of the class, which must carry its factories (else EStreamError).
    static std::unique_ptr<TFileStreamRedef> CreateOfClass(const TClassRef& cls, const QString& fileName,
                                                           std::uint16_t mode);
    static std::unique_ptr<TFileStreamRedef> CreateOfClass(const TClassRef& cls, const QString& fileName,
                                                           std::uint16_t mode, std::uint32_t rights);

private:
    std::uint16_t FOpenMode;
    std::uint32_t FRights = 0;
    bool FRightsGiven = false;
};

// Defines the metaclass of a stream class together with its factories (pair with T_DECLARE_CLASS).
#define T_DEFINE_STREAM_CLASS(Class, Parent)                                                                 \
    const TClassRef& Class::ClassRef() {                                                                     \
        static const TClassRef ref(QStringLiteral(#Class), &Parent::ClassRef());                             \
        static const bool hasFactories = TFileStreamRedef::SetFactories<Class>(ref);                         \
        (void)hasFactories;                                                                                  \
        return ref;                                                                                          \
    }
