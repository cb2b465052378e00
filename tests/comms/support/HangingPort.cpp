#include "HangingPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

THangingPort::THangingPort() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    FListener = socket(AF_INET, SOCK_STREAM, 0);
    FFiller = socket(AF_INET, SOCK_STREAM, 0);
    if (FListener < 0 || FFiller < 0 || bind(FListener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(FListener, 0) != 0 ||
        getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    if (connect(FFiller, reinterpret_cast<sockaddr*>(&address), length) == 0)
        FPort = ntohs(address.sin_port);
}

THangingPort::~THangingPort() {
    if (FFiller >= 0)
        close(FFiller);
    if (FListener >= 0)
        close(FListener);
}
