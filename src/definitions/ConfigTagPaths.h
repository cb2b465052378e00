// The tag paths of the radio values in a module configuration document.
#pragma once

#include "foundation/XMLCommon.h"

// Paths of the radio values in a module configuration document, from its root element; constant for the
// whole run.
const TXMLTagDescriptionArray& RadioPreamblePeriodPath();
const TXMLTagDescriptionArray& RadioHopsetPath();
const TXMLTagDescriptionArray& RadioEncryptionPath();
const TXMLTagDescriptionArray& RadioEncryptionKeyPath();
