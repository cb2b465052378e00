/*
 * Gives the test classes their runtime class definitions and supplies the controller's cell
 * writer, which logs the field name and returns an empty node.
 */
#include "ObjectModelSupport.h"

#include "objectmodel/FieldDynamic.h"

T_DEFINE_OBJECT_CLASS(TTestObject, TObjectBase)
T_DEFINE_OBJECT_CLASS(TTestProject, TTestObject)
T_DEFINE_CONTROLLER_CLASS(TTestController, TProgrammingController)

TXmlNode TTestController::WriteCell(TFieldDynamic* field, TXMLBase*, const TXmlNode&, bool,
                                    const TXMLConfigFormat&) {
    Log.append("cell " + field->FieldName());
    return {};
}
