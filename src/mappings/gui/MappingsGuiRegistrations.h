// The mappings' and protocols' frames and dialogs as the models find them by class name.
#pragma once

// Registers in the view class registry, with their definition classes where they have one: the mapping
// editors (the unit's mappings table with its row classes, the "Mapping" dialog), the Modbus frame with
// its client mappings grid, rows and dialog, the serial port frames with their protocol frames, the DNP3
// settings frame, the DNP3 scaling dialogs and the scaling field frames. The registries go with the
// model's scope.
class TMappingsGuiRegistrations {
public:
    TMappingsGuiRegistrations();
    TMappingsGuiRegistrations(const TMappingsGuiRegistrations&) = delete;
    TMappingsGuiRegistrations& operator=(const TMappingsGuiRegistrations&) = delete;
};
