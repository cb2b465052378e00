// The registry of definition classes named by "RefClass".
#pragma once

#include "platform/ClassRef.h"

#include <QString>

// The definition classes that a definition element may name in its "RefClass" attribute. The registry is
// created by the first registration and freed by FreeReferenceClassRegistry; a class added twice is
// ignored, a definition class that cannot be created is refused (EXMLReference).
void RegisterReferenceClass(const TClassRef& classRef);
// The definition class of exactly that name (case-sensitive), or nullptr.
const TClassRef* FindReferenceClass(const QString& name);
void FreeReferenceClassRegistry();
