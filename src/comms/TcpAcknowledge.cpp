/*
 * Sets two TCP options, one through Qt and one on the socket's descriptor where the platform has
 * it.
 */
#include "comms/TcpAcknowledge.h"

#include <QAbstractSocket>
#include <QVariant>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

void SendWithoutDelay(QAbstractSocket& socket) {
    socket.setSocketOption(QAbstractSocket::LowDelayOption, QVariant(1));
}

void AcknowledgeAtOnce(const QAbstractSocket& socket) {
#ifdef TCP_QUICKACK
    const qintptr descriptor = socket.socketDescriptor();
    // Qt gives -1 while the socket has no descriptor.
    if (descriptor < 0)
        return;
    const int on = 1;
    ::setsockopt(int(descriptor), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    Q_UNUSED(socket);
#endif
}
