// The mappings' and protocols' frames and dialogs as the models find them by class name.
#pragma once

// Registers the mapping editors and the Modbus, serial and DNP3 frames in the view class registry. The
// registries go with the model's scope.
class TMappingsGuiRegistrations {
public:
    TMappingsGuiRegistrations();
    TMappingsGuiRegistrations(const TMappingsGuiRegistrations&) = delete;
    TMappingsGuiRegistrations& operator=(const TMappingsGuiRegistrations&) = delete;
};
