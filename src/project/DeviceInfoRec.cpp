#include "project/DeviceInfoRec.h"

const TDeviceInfoRec& DefaultDeviceInfo() {
    static const TDeviceInfoRec Default;
    return Default;
}

void ClearDeviceInfo(TDeviceInfoRec& info) {
    info = DefaultDeviceInfo();
}
