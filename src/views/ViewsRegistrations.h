// The view framework's program-wide registrations.
#pragma once

// Registers the view framework's frame, form and row item classes in the view class registry, so that a
// definition's "Type" builds them. The registries belong to the model's scope, which frees them.
class TViewsRegistrations {
public:
    TViewsRegistrations();
    TViewsRegistrations(const TViewsRegistrations&) = delete;
    TViewsRegistrations& operator=(const TViewsRegistrations&) = delete;
};

// The registrations alone, for tests that set up the registries themselves.
void RegisterViewsClasses();
