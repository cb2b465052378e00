// Keeps the TCP stack from holding up a question-and-answer conversation with a module.
//
// Common daemons write the echo of a command and its answer apart with Nagle's algorithm on: the answer
// waits until the echo is acknowledged, and the kernel delays that acknowledgement (about 40 ms) in the
// hope of sending it with data. Our clients acknowledge at once instead and send their own lines at once.
#pragma once

class QAbstractSocket;

// Small writes go out at once (no Nagle); call once the socket is connected.
void SendWithoutDelay(QAbstractSocket& socket);

// Acknowledges what has been received at once. The kernel clears this again, so call it after each read.
void AcknowledgeAtOnce(const QAbstractSocket& socket);
