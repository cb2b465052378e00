/*
 * Checks that one TApplicationContext object brings the program-wide registries to life and that
 * its destruction empties them again. Each test creates the context in an inner block, looks at
 * the registries inside it and again after it. The second test repeats the cycle in one process,
 * so that leftovers of the first run would show in the next.
 */
#include "shell/ApplicationContext.h"
#include "comms/PCNetworkTools.h"
#include "definitions/ClassListRegisterer.h"
#include "definitions/TessoraAppEncryptedFileStream.h"
#include "definitions/XMLReferenceClassRegistry.h"
#include "definitions/XMLReferenceScriptInterface.h"
#include "foundation/Exceptions.h"
#include "foundation/XMLBase.h"
#include "platform/Exception.h"

#include "common/Raised.h"

#include <gtest/gtest.h>

TEST(ApplicationContext, SetsUpAndTearsDownTheProgramWideRegistries) {
    {
        const TApplicationContext context;
        EXPECT_TRUE(TApplicationContext::Exists());
        // Only one context may exist at a time: a second constructor call throws while the first
        // object lives.
        EXPECT_THROW(TApplicationContext(), Exception);
        ASSERT_EQ(TExportListRegistry::Instance(), &context.ScriptExports());
        EXPECT_NE(context.ScriptExports().FindModule("Common"), nullptr);
        EXPECT_NE(TTessoraAppEncryptedFileStream::ClassRef().Factory<TFileStreamRedef::TFactory>(), nullptr);
        EXPECT_NE(TEncryptedFileStream::ClassRef().Factory<TFileStreamRedef::TFactory>(), nullptr);
        ASSERT_NE(PCNetworkMonitor(), nullptr);
        EXPECT_FALSE(PCNetworkMonitor()->TablesValid());
        EXPECT_EQ(PCNetworkMonitor()->RouteTable().Count(), 0);
        EXPECT_NE(FindRegisteredClass("TForm_ViewUnitThermocoupleEdit"), nullptr);
    }
    // The inner block has destroyed the context, so the same lookups now have to give false and
    // null.
    EXPECT_FALSE(TApplicationContext::Exists());
    EXPECT_EQ(TExportListRegistry::Instance(), nullptr);
    EXPECT_EQ(PCNetworkMonitor(), nullptr);
}

namespace {

// A class known only to this test, so whatever the registries say about it comes from the
// registrations made below.
class TContextTestFrame : public TObject {
    T_DECLARE_CLASS(TContextTestFrame)
};
T_DEFINE_CLASS(TContextTestFrame, TObject)

} // namespace

// What one start-up registers, the next start-up in the same process registers again without a duplicate.
TEST(ApplicationContext, StartsUpAndTearsDownTwiceInOneProcess) {
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // Declared outside the inner block so that it outlives the context: the null MainForm()
        // checked afterwards then comes from the teardown, while the object still exists.
        TObject mainForm;
        {
            const TApplicationContext context;
            // RaisedText gives "no exception" when the lambda throws nothing. In the second run
            // this fails if the first run's entries are still registered.
            EXPECT_EQ(RaisedText([] {
                          RegisterBaseClass(TContextTestFrame::ClassRef());
                          RegisterFieldClass(TContextTestFrame::ClassRef());
                          RegisterObjectClass(TContextTestFrame::ClassRef());
                          RegisterFieldViewClass(TContextTestFrame::ClassRef());
                          RegisterViewClass(TContextTestFrame::ClassRef());
                      }),
                      "no exception");
            EXPECT_NE(FindReferenceClass("TXMLReferenceConstantString"), nullptr);
            EXPECT_NE(context.ScriptExports().FindModule("Common"), nullptr);
            TScriptInterface::SetMainForm(&mainForm);
            TXMLBase document(nullptr);
            document.Clear();
            document.SetDocumentElement(document.CreateElement("TessoraDef"));
            document.CreateReferenceManager();
            EXPECT_NE(document.ReferenceManager(), nullptr);
        }
        EXPECT_EQ(FindViewClass("TContextTestFrame"), nullptr);
        EXPECT_EQ(FindFieldViewClass("TContextTestFrame"), nullptr);
        EXPECT_EQ(FindReferenceClass("TXMLReferenceConstantString"), nullptr);
        EXPECT_EQ(TExportListRegistry::Instance(), nullptr);
        EXPECT_EQ(TScriptInterface::MainForm(), nullptr);
        // The call that succeeded inside the block has to throw here, because the reference
        // classes went away with the context.
        TXMLBase document(nullptr);
        EXPECT_THROW(document.CreateReferenceManager(), EXMLBase);
    }
}
