// The programming controller base: which parts of a module configuration file a transfer may touch.
#pragma once

#include "BaseObject.h"

#include <QString>

#include <cstdint>
#include <memory>

class QObject;
class TXMLRefProgCntrl;
struct TDeviceInfoRec;

// What a writer does with an object's element in the module configuration file.
enum TItemDecision : int {
    idWrite = 0,  // write the element
    idDelete = 1, // delete the element from the file
    idLeave = 2,  // leave the file's element untouched
};

// The bare instance of a controller class, before its constructor step ran.
using TProgrammingControllerMaker = std::unique_ptr<TProgrammingController>();

// The base of the programming controllers. It travels in the TXMLConfigFormat of a module configuration
// read or write: the object-model readers and writers hand it the objects it claims, and DecideItem tells
// them what to do with the rest. The concrete controllers supply the operations that raise here.
class TProgrammingController : public TObject {
    T_DECLARE_CLASS(TProgrammingController)
public:
    // The builder: the class's maker (T_DEFINE_CONTROLLER_CLASS), then the constructor step.
    template <class T>
    static std::unique_ptr<T> Build(QObject* owner, TObjectBase* replacedUnit, std::uint8_t option,
                                    TXMLRefProgCntrl* definition, TObjectBase* unit) {
        auto controller = std::make_unique<T>();
        static_cast<TProgrammingController*>(controller.get())
            ->Create(owner, replacedUnit, option, definition, unit);
        return controller;
    }
    // The same through a class reference; nil for a class that is no controller or has no maker.
    static std::unique_ptr<TProgrammingController>
    BuildOfClass(const TClassRef& classRef, QObject* owner, TObjectBase* replacedUnit, std::uint8_t option,
                 TXMLRefProgCntrl* definition, TObjectBase* unit);

    // ---- virtual operations, in slot order ----
    virtual bool GetStatusFlag() const;
    virtual QString GetDescription() const;
    virtual void AfterCreate();
    // 1 to go on, anything else to stop.
    virtual int ConfirmWarnings();
    // True when there are errors, which the controller has shown.
    virtual bool ReportErrors();
    virtual bool HasErrors();
    virtual void ResetWriteCheck();
    virtual void AnalyseForWrite(const TXMLConfigFormat& format, const TDeviceInfoRec& info);
    virtual void ResetReadCheck();
    virtual void AnalyseForRead(const TDeviceInfoRec& info);
    // True when the controller reads the object itself.
    virtual bool HandlesReadItem(TObjectBasic* object);
    // True when the controller writes the object or field itself.
    virtual bool HandlesItem(TObjectBasic* object);
    virtual void ReadItem(TObjectBasic* object, TXMLBase* document, bool recursive,
                          const TXMLConfigFormat& format, const TXmlNode& node);
    virtual bool AfterRead(const TXMLConfigFormat& format);
    virtual TXmlNode WriteItem(TObjectBasic* object, TXMLBase* document, bool recursive,
                               const TXMLConfigFormat& format, const TXmlNode& node);
    // Writes a claimed field's cell into a table row; nothing in the base.
    virtual TXmlNode WriteCell(TFieldDynamic* field, TXMLBase* document, const TXmlNode& rowNode,
                               bool recursive, const TXMLConfigFormat& format);
    virtual bool BeforeWrite(TXMLBase* document, const TXMLConfigFormat& format);
    virtual void AfterWrite(TXMLBase* document, const TXMLConfigFormat& format);
    // 1 when the program window may write; 2 after reported errors, else the warnings' answer.
    virtual int CheckForWrite(QObject* window, const TXMLConfigFormat& format, const TDeviceInfoRec& info);
    // 1 when the load window may read; 2 after reported errors, else the warnings' answer.
    virtual int CheckForRead(QObject* window, const TDeviceInfoRec& info);
    // BeforeWrite, the unit's content into the document, AfterWrite; the document's root element.
    virtual TXmlNode WriteDocument(TObjectBase* unit, TXMLBase* document, bool recursive,
                                   const TXMLConfigFormat& format);
    // The unit's content from the document, then AfterRead.
    virtual bool ReadDocument(TObjectBase* unit, TXMLBase* document, bool recursive,
                              const TXMLConfigFormat& format, const TXmlNode& node);

    // What the writers do with the object's element (see TItemDecision).
    TItemDecision DecideItem(TObjectBasic* object, TXMLBase* document, const TXmlNode& node) const;

    bool ProductMismatch() const { return FProductMismatch; }
    std::uint8_t Option() const { return FOption; }
    QObject* Owner() const { return FOwner; }
    TObjectBase* Unit() const { return FUnit; }
    TObjectBase* ReplacedUnit() const { return FReplacedUnit; }
    TXMLRefProgCntrl* Definition() const { return FDefinition; }
    bool NewFile() const { return FNewFile; }
    // Set by the program window before the write check: the target file does not exist yet.
    void SetNewFile(bool value) { FNewFile = value; }
    // Set by the load window before the read check: what the file's readers pass over, one paragraph each,
    // for the confirmation.
    const QString& FileRemarks() const { return FFileRemarks; }
    void SetFileRemarks(const QString& remarks) { FFileRemarks = remarks; }

protected:
    // The constructor step: stores the five values, then AfterCreate.
    virtual void Create(QObject* owner, TObjectBase* replacedUnit, std::uint8_t option,
                        TXMLRefProgCntrl* definition, TObjectBase* unit);
    void SetProductMismatch(bool value) { FProductMismatch = value; }
    void SetStatusFlag(bool value) { FStatusFlag = value; }
    // Raises EAbstractError for an operation the class does not supply.
    [[noreturn]] void AbstractCall(const char* operation) const;

private:
    bool FProductMismatch = false;
    std::uint8_t FOption = 0;
    QObject* FOwner = nullptr;
    TObjectBase* FUnit = nullptr;
    TObjectBase* FReplacedUnit = nullptr;
    TXMLRefProgCntrl* FDefinition = nullptr;
    bool FStatusFlag = false;
    bool FNewFile = false;
    QString FFileRemarks;
};

// Defines the metaclass of a controller class together with its maker (pair with T_DECLARE_CLASS).
#define T_DEFINE_CONTROLLER_CLASS(Class, Parent)                                                             \
    T_DEFINE_CLASS_WITH_MAKER(Class, Parent, TProgrammingControllerMaker, [] {                               \
        return std::unique_ptr<TProgrammingController>(std::make_unique<Class>());                           \
    })
