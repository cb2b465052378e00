// Freeing of objects held by raw owning references.
#pragma once

// Freeing of objects held by raw owning references.

// Runs one step of a destruction and swallows its exception; whether the step completed.
template <class F> bool Quietly(F&& step) noexcept {
    try {
        step();
        return true;
    } catch (...) {
        return false;
    }
}

// Frees the object and clears the reference; an exception of the destructor is swallowed.
template <class T> void FreeAndNilSafe(T*& reference) noexcept {
    T* object = reference;
    reference = nullptr;
    try {
        delete object;
    } catch (...) {
    }
}

// Frees the object and clears the reference; the reference is cleared also when the destructor raises,
// and the exception then passes on.
template <class T> void FreeAndClear(T*& reference) {
    T* object = reference;
    reference = nullptr;
    delete object;
}
