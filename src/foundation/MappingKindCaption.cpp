/*
 * Translates a mapping kind into its caption, written to the caller's string; bits above the low
 * seven are masked off, so 0x82 counts as 2 and gives "Write Block".
 */
#include "MappingKindCaption.h"

void MappingKindCaption(int kind, QString& text) {
    switch (kind & 0x7F) {
    case 1:
        text = QStringLiteral("IO");
        break;
    case 2:
        text = QStringLiteral("Write Block");
        break;
    case 3:
        text = QStringLiteral("Read Block");
        break;
    // Two kinds share this caption, so it does not identify the kind.
    case 4:
    case 7:
        text = QStringLiteral("Gather/Scatter");
        break;
    case 5:
        text = QStringLiteral("Write");
        break;
    case 6:
        text = QStringLiteral("Read");
        break;
    case 8:
        text = QStringLiteral("Poll");
        break;
    default:
        // Removes text the caller's string may still hold.
        text.clear();
        break;
    }
}
