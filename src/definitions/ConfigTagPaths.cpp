/*
 * Builds each tag path on its first call and returns the same array by reference afterwards; every
 * step gives a tag, and the group and item steps also an attribute name and value.
 */
#include "ConfigTagPaths.h"

namespace {

const QString Group = QStringLiteral("group");
const QString Item = QStringLiteral("item");
const QString Name = QStringLiteral("name");

// The closing step names only a tag; its attribute parts stay empty.
TXMLTagDescription Val() {
    return {QStringLiteral("val"), {}, {}};
}

} // namespace

const TXMLTagDescriptionArray& RadioPreamblePeriodPath() {
    static const TXMLTagDescriptionArray path{{Group, Name, "Radio"}, {Item, Name, "PreamblePeriod"}, Val()};
    return path;
}

const TXMLTagDescriptionArray& RadioHopsetPath() {
    static const TXMLTagDescriptionArray path{
        {Group, Name, "Radio"}, {Group, Name, "Transmit"}, {Item, Name, "Hopset"}, Val()};
    return path;
}

// Ends at the item itself, without the closing Val() step of the two paths above.
const TXMLTagDescriptionArray& RadioEncryptionPath() {
    static const TXMLTagDescriptionArray path{{Group, Name, "Radio"}, {Item, Name, "Encryption"}};
    return path;
}

const TXMLTagDescriptionArray& RadioEncryptionKeyPath() {
    static const TXMLTagDescriptionArray path{{Group, Name, "Radio"}, {Item, Name, "EncryptionKey"}};
    return path;
}
