// The captions of mapping kinds.
#pragma once

#include <QString>

// The caption of a mapping kind (only its low 7 bits count); empty for an unknown kind.
void MappingKindCaption(int kind, QString& text);
