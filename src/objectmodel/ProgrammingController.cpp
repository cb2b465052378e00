/*
 * Gives the programming controllers their shared base: two-step building, neutral answers for the
 * optional hooks and an EAbstractError for the operations that a concrete class must supply. A
 * bare instance comes from the class's maker, and Create then stores the context and ends in
 * AfterCreate. The checks before a write or a read analyse first, then report errors, and turn to
 * the warnings only when there are none. DecideItem picks an element's fate from the object's
 * selection and two flags.
 */
#include "ProgrammingController.h"

#include "platform/Exception.h"

T_DEFINE_CONTROLLER_CLASS(TProgrammingController, TObject)

std::unique_ptr<TProgrammingController>
TProgrammingController::BuildOfClass(const TClassRef& classRef, QObject* owner, TObjectBase* replacedUnit,
                                     std::uint8_t option, TXMLRefProgCntrl* definition, TObjectBase* unit) {
    // The ancestry is tested before the factory is fetched, so only a descendant of this class has
    // its factory taken as a controller maker.
    const auto* maker =
        classRef.InheritsFrom(ClassRef()) ? classRef.Factory<TProgrammingControllerMaker>() : nullptr;
    if (!maker || !*maker)
        return nullptr;
    std::unique_ptr<TProgrammingController> controller = (*maker)();
    // Create is virtual and runs on the finished object, so the overrides of the concrete class
    // take part; called from the base constructor they would not.
    controller->Create(owner, replacedUnit, option, definition, unit);
    return controller;
}

void TProgrammingController::Create(QObject* owner, TObjectBase* replacedUnit, std::uint8_t option,
                                    TXMLRefProgCntrl* definition, TObjectBase* unit) {
    FOwner = owner;
    FReplacedUnit = replacedUnit;
    FOption = option;
    FDefinition = definition;
    FUnit = unit;
    // Comes last, so that an override finds all five values in place.
    AfterCreate();
}

void TProgrammingController::AbstractCall(const char* operation) const {
    throw EAbstractError(ClassName() + "." + QLatin1String(operation) + ": abstract operation");
}

bool TProgrammingController::GetStatusFlag() const {
    return FStatusFlag;
}

QString TProgrammingController::GetDescription() const {
    return {};
}

void TProgrammingController::AfterCreate() {}

int TProgrammingController::ConfirmWarnings() {
    // AbstractCall does not return, which is why this body and the similar ones below need no
    // return statement.
    AbstractCall("ConfirmWarnings");
}

bool TProgrammingController::ReportErrors() {
    AbstractCall("ReportErrors");
}

bool TProgrammingController::HasErrors() {
    AbstractCall("HasErrors");
}

void TProgrammingController::ResetWriteCheck() {
    AbstractCall("ResetWriteCheck");
}

void TProgrammingController::AnalyseForWrite(const TXMLConfigFormat&, const TDeviceInfoRec&) {
    AbstractCall("AnalyseForWrite");
}

void TProgrammingController::ResetReadCheck() {
    AbstractCall("ResetReadCheck");
}

void TProgrammingController::AnalyseForRead(const TDeviceInfoRec&) {
    AbstractCall("AnalyseForRead");
}

bool TProgrammingController::HandlesReadItem(TObjectBasic*) {
    AbstractCall("HandlesReadItem");
}

bool TProgrammingController::HandlesItem(TObjectBasic*) {
    AbstractCall("HandlesItem");
}

void TProgrammingController::ReadItem(TObjectBasic*, TXMLBase*, bool, const TXMLConfigFormat&,
                                      const TXmlNode&) {
    AbstractCall("ReadItem");
}

bool TProgrammingController::AfterRead(const TXMLConfigFormat&) {
    return true;
}

TXmlNode TProgrammingController::WriteItem(TObjectBasic*, TXMLBase*, bool, const TXMLConfigFormat&,
                                           const TXmlNode&) {
    AbstractCall("WriteItem");
}

TXmlNode TProgrammingController::WriteCell(TFieldDynamic*, TXMLBase*, const TXmlNode&, bool,
                                           const TXMLConfigFormat&) {
    return {};
}

bool TProgrammingController::BeforeWrite(TXMLBase*, const TXMLConfigFormat&) {
    return true;
}

void TProgrammingController::AfterWrite(TXMLBase*, const TXMLConfigFormat&) {}

int TProgrammingController::CheckForWrite(QObject*, const TXMLConfigFormat& format,
                                          const TDeviceInfoRec& info) {
    // ReportErrors and ConfirmWarnings take no arguments, so the analysis must run before them.
    // ResetWriteCheck is not called here.
    AnalyseForWrite(format, info);
    return ReportErrors() ? 2 : ConfirmWarnings();
}

int TProgrammingController::CheckForRead(QObject*, const TDeviceInfoRec& info) {
    AnalyseForRead(info);
    return ReportErrors() ? 2 : ConfirmWarnings();
}

TXmlNode TProgrammingController::WriteDocument(TObjectBase*, TXMLBase*, bool, const TXMLConfigFormat&) {
    AbstractCall("WriteDocument");
}

bool TProgrammingController::ReadDocument(TObjectBase*, TXMLBase*, bool, const TXMLConfigFormat&,
                                          const TXmlNode&) {
    AbstractCall("ReadDocument");
}

TItemDecision TProgrammingController::DecideItem(TObjectBasic* object, TXMLBase*, const TXmlNode&) const {
    // The object must not be nil. Without a mismatch a selected object is written and an
    // unselected one deleted. With a mismatch an existing file keeps both elements as they are,
    // while a new file still receives the selected ones.
    if (object->IsSelected())
        return FProductMismatch && !FNewFile ? idLeave : idWrite;
    return FProductMismatch ? idLeave : idDelete;
}
