/*
 * Checks that a TApplicationContext provides the program-wide registries while it lives and takes
 * them away when its block ends.
 */
#include "definitions/ApplicationContext.h"
#include "definitions/TessoraAppEncryptedFileStream.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

TEST(ApplicationContext, SetsUpAndTearsDownTheProgramWideRegistries) {
    {
        const TApplicationContext context;
        EXPECT_TRUE(TApplicationContext::Exists());
        // A second context is refused while one lives, and the checks below show the first one
        // still in place.
        EXPECT_THROW(TApplicationContext(), Exception);
        ASSERT_EQ(TExportListRegistry::Instance(), &context.ScriptExports());
        EXPECT_NE(context.ScriptExports().FindModule("Common"), nullptr);
        EXPECT_NE(TTessoraAppEncryptedFileStream::ClassRef().Factory<TFileStreamRedef::TFactory>(), nullptr);
        EXPECT_NE(TEncryptedFileStream::ClassRef().Factory<TFileStreamRedef::TFactory>(), nullptr);
    }
    EXPECT_FALSE(TApplicationContext::Exists());
    EXPECT_EQ(TExportListRegistry::Instance(), nullptr);
}
