// The updating flag by which views ignore the changes they make themselves.
#pragma once

#include <functional>

// The updating flag of a form or frame: set while the view writes into its own controls, so that its
// change handlers do nothing.
class TUpdatingFlag {
public:
    bool IsUpdating() const { return FUpdating; }
    void SetUpdating(bool value) { FUpdating = value; }
    // Sets the flag and returns its former value.
    bool BeginUpdating();
    void EndUpdating(bool saved) { FUpdating = saved; }
    // Runs the procedure with the flag set; the former value is restored also when it raises.
    void RunUpdating(const std::function<void()>& procedure);
    // When the flag is set, processes the pending events first; clears the flag also when that raises.
    void ClearUpdating();

private:
    bool FUpdating = false;
};
