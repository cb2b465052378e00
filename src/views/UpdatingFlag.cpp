/*
 * Scope guards put the flag back on normal return and on an exception alike, so a nested
 * RunUpdating leaves it set until the outer run ends.
 */
#include "UpdatingFlag.h"

#include <QCoreApplication>
#include <QScopeGuard>

bool TUpdatingFlag::BeginUpdating() {
    const bool saved = FUpdating;
    FUpdating = true;
    return saved;
}

void TUpdatingFlag::RunUpdating(const std::function<void()>& procedure) {
    const bool saved = BeginUpdating();
    const auto restore = qScopeGuard([this, saved] { EndUpdating(saved); });
    procedure();
}

void TUpdatingFlag::ClearUpdating() {
    const auto clear = qScopeGuard([this] { FUpdating = false; });
    if (FUpdating)
        QCoreApplication::processEvents();
}
